#pragma once

#include <cstdint>

#include "host/pixel_yc.h"

// The row steps of building a luma pyramid, in the processor's vectors where
// it has them (SSE2, SSSE3 for taking the luma out of the pixels, NEON), and
// written plainly: the vector forms give the same bytes as the plain ones,
// which the tests hold them to.

// out[x] = the pixel's luma on the search's 8-bit scale: y / 16, clamped to 0 ... 255.
void LumaRowPlain(const PixelYC* row, int32_t width, uint8_t* out);
void LumaRow(const PixelYC* row, int32_t width, uint8_t* out);

// out[x] = the median of above[x], middle[x] and below[x].
void MedianRowPlain(const uint8_t* above, const uint8_t* middle, const uint8_t* below, int32_t width, uint8_t* out);
void MedianRow(const uint8_t* above, const uint8_t* middle, const uint8_t* below, int32_t width, uint8_t* out);

// out[x] for x < width: the mean of top[2x], top[2x + 1], bottom[2x] and
// bottom[2x + 1], the two rows averaged first, then the two columns, each
// rounding up (what pavgb does). Reads 2 × width samples of each row.
void HalveRowPlain(const uint8_t* top, const uint8_t* bottom, int32_t width, uint8_t* out);
void HalveRow(const uint8_t* top, const uint8_t* bottom, int32_t width, uint8_t* out);

// Which forms LumaRow, MedianRow and HalveRow take on this processor, for
// benchmarks and tests to show: "ssse3", "sse2", "neon" or "plain".
const char* LumaRowsKind();
