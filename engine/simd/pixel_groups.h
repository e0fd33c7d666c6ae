#pragma once

// The group vocabulary that every processor of this build's architecture
// has, named `pixel_groups`: SSE2 on x86 (the wider AVX2 one is chosen at
// run time by the grouped loops alone), NEON on ARM64. ROKINA_PIXEL_GROUPS
// is defined when there is one; on other processors the engine runs its
// per-pixel code alone.

#include "engine/simd/neon_group.h"
#include "engine/simd/sse2_group.h"

#if defined(__SSE2__)
namespace pixel_groups = sse2;
#elif defined(__aarch64__)
namespace pixel_groups = neon;
#endif
