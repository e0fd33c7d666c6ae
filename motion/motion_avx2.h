#pragma once

#include <cstddef>
#include <cstdint>

#include "motion/luma_rows.h"

// The AVX2 forms of the motion kernels, compiled for AVX2 in a file of their
// own inside an otherwise SSE2 program and reached only after the run-time
// check: x86 builds with GCC, whose target pragma does that (clang does not
// take it), unless ROKINA_NO_AVX2 asks for SSE2 alone.
#if defined(__GNUC__) && !defined(__clang__) && defined(__SSE2__) && !defined(ROKINA_NO_AVX2)
#define ROKINA_MOTION_AVX2 1

namespace motion_avx2 {

// Whether this processor has AVX2.
bool Available();

// SampleLumaRow and MedianSampleLumaRow of a linear map.
void SampleLumaRow(const uint8_t* row, int bytes, const SearchLumaMap& map, int32_t width, uint8_t* out);
void MedianSampleLumaRow(const uint8_t* above, const uint8_t* row, const uint8_t* below, int bytes,
                         const SearchLumaMap& map, int32_t width, uint8_t* out);

// The unmoved SADs of `blocks` whole blocks 16 wide side by side, `height`
// rows (BlockRowSads' first blocks); returns how many it summed from the
// first on, an even number, the rest left to the caller.
int32_t BlockRowSads16(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* b, ptrdiff_t b_stride, int32_t blocks,
                       int32_t height, uint32_t* sads);

// BlockSads of a block 16 wide against at most four others, two rows a step.
void BlockSads16(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* const* b, ptrdiff_t b_stride, int32_t height,
                 int32_t count, uint32_t* sads);

// HalveRow, 32 samples a step; returns how many it wrote, the rest left to the caller.
int32_t HalveRow(const uint8_t* top, const uint8_t* bottom, int32_t width, uint8_t* out);

}  // namespace motion_avx2
#endif
