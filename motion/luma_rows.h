#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "host/pixel_yc.h"

// The row steps of building a luma pyramid, in the processor's vectors where
// it has them (SSE2, SSSE3 for taking the luma out of the pixels, NEON), and
// written plainly: the vector forms give the same bytes as the plain ones,
// which the tests hold them to.

// A filter luma on the search's 8-bit scale: y / 16, clamped to 0 ... 255.
inline uint8_t SearchLuma(int16_t y) { return static_cast<uint8_t>(std::clamp(y >> 4, 0, 255)); }

// SearchLuma of every filter luma that a table of sample values gives
// (`to_yc`, indexed by sample value): a host that has the frame's samples
// takes the search's luma from them, without the filter's pictures.
std::vector<uint8_t> SearchLumaTable(const std::vector<int16_t>& to_yc);

// out[x] = table[sample x of `row`]: samples `bytes` wide (1, or 2 little-endian).
void SampleLumaRow(const uint8_t* row, int bytes, const uint8_t* table, int32_t width, uint8_t* out);

// out[x] = SearchLuma of the pixel's luma.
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
