#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/pixel_yc.h"

// The row steps of building a luma pyramid, in the processor's vectors where
// it has them (SSE2, SSSE3 for taking the luma out of the pixels, NEON), and
// written plainly: the vector forms give the same bytes as the plain ones,
// which the tests hold them to.

// A filter luma on the search's 8-bit scale: y / 16, clamped to 0 ... 255.
inline uint8_t SearchLuma(int16_t y) { return static_cast<uint8_t>(std::clamp(y >> 4, 0, 255)); }

// SearchLuma of every sample value, for a host that has the frame's samples
// and takes the search's luma from them, without the filter's pictures: a
// table indexed by sample value and, where one gives the table's every entry,
// the same as arithmetic that the vector units do many samples at a time:
// clamp((min(sample, cap) x scale + offset) >> shift, 0, 255).
struct SearchLumaMap {
    std::vector<uint8_t> table;
    bool linear = false;  // the arithmetic holds for every entry
    int32_t cap = 0;
    int32_t scale = 0;
    int32_t offset = 0;
    int32_t shift = 0;

    // The arithmetic's value for `sample`.
    uint8_t Linear(uint32_t sample) const {
        const int64_t t = int64_t{std::min<int64_t>(sample, cap)} * scale + offset;
        return static_cast<uint8_t>(std::clamp<int64_t>(t >> shift, 0, 255));
    }
};

// The map of a table of filter lumas (`to_yc`, indexed by sample value, at
// most 2^16 entries).
SearchLumaMap MakeSearchLumaMap(const std::vector<int16_t>& to_yc);

// Fits the arithmetic to `map->table`, setting `linear` where it holds for
// every entry: the table must not fall, and the products must fit 32 bits.
void FitSearchLuma(SearchLumaMap* map);

// out[x] = map.table[sample x of `row`]: samples `bytes` wide (1, or 2
// little-endian). The plain form looks each sample up; the other computes a
// linear map with AVX2 (chosen at run time) or NEON.
void SampleLumaRowPlain(const uint8_t* row, int bytes, const SearchLumaMap& map, int32_t width, uint8_t* out);
void SampleLumaRow(const uint8_t* row, int bytes, const SearchLumaMap& map, int32_t width, uint8_t* out);

// out[x] = map.table[the median of samples x of `above`, `row` and `below`]:
// the search luma of the despiking median in one step, for a map that never
// falls (whose value of the median is the median of the values), as every
// linear map is. The plain form takes the median and looks it up.
void MedianSampleLumaRowPlain(const uint8_t* above, const uint8_t* row, const uint8_t* below, int bytes,
                              const SearchLumaMap& map, int32_t width, uint8_t* out);
void MedianSampleLumaRow(const uint8_t* above, const uint8_t* row, const uint8_t* below, int bytes,
                         const SearchLumaMap& map, int32_t width, uint8_t* out);

// The plain form of either from sample `x` on (of the median where `median`):
// the samples a vector form leaves after its last whole step.
inline void FinishSampleLumaRow(bool median, const uint8_t* above, const uint8_t* row, const uint8_t* below,
                                int bytes, const SearchLumaMap& map, int32_t width, int32_t x, uint8_t* out) {
    const ptrdiff_t done = static_cast<ptrdiff_t>(bytes) * x;
    if (median) {
        MedianSampleLumaRowPlain(above + done, row + done, below + done, bytes, map, width - x, out + x);
    } else {
        SampleLumaRowPlain(row + done, bytes, map, width - x, out + x);
    }
}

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
// benchmarks and tests to show: "avx2" (the halving; the luma of pixels with
// SSSE3), "ssse3", "sse2", "neon" or "plain"; and
// SampleLumaRow's on a linear map: "avx2", "neon" or "plain".
const char* LumaRowsKind();
const char* SampleLumaRowKind();
