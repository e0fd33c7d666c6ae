// The AVX2 forms of the grouped loops. Everything in this file is compiled
// for AVX2 and reached only through the run-time check in
// group_scans.cpp.

#include "engine/simd/group_scans.h"

#include <algorithm>

#include "engine/engine.h"

#if defined(ROKINA_AVX2_GROUPS)
#pragma GCC push_options
#pragma GCC target("avx2,popcnt")
#include "engine/simd/avx2_group.h"

namespace avx2 {
#include "engine/simd/examine_scan.inc"
#include "engine/simd/comb_scan.inc"
}  // namespace avx2
#pragma GCC pop_options
#endif
