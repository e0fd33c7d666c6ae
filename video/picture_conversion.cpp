#include "video/picture_conversion.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <vector>

#include "video/sample_rows.h"

namespace {

static_assert(std::endian::native == std::endian::little, "pixels are written as little-endian words");

template <size_t kBytes>
void StoreSample(uint8_t* plane, size_t index, uint16_t value) {
    if constexpr (kBytes == 1) {
        plane[index] = static_cast<uint8_t>(value);
    } else {
        uint8_t* p = plane + 2 * index;
        p[0] = static_cast<uint8_t>(value & 0xff);
        p[1] = static_cast<uint8_t>(value >> 8);
    }
}

size_t PixelIndex(const FrameLayout& layout, int32_t row, int32_t column) {
    return static_cast<size_t>(row) * static_cast<size_t>(layout.width) + static_cast<size_t>(column);
}

// Mean of n values, rounded half away from zero.
int16_t RoundedMean(int64_t sum, int64_t n) {
    const int64_t half = n / 2;
    return static_cast<int16_t>(sum >= 0 ? (sum + half) / n : -((-sum + half) / n));
}

// One row of pixels at a time: its chroma row's samples converted unless
// the row before took the same (cb and cr side by side, as they lie in a
// pixel), then every pixel written whole, from its luma sample and the
// chroma it shares, into the picture and the copy.
void PlanesToPicture(const FrameLayout& layout, const FrameScales& scales, const ReadPlanes& planes,
                     PixelYC* picture, PixelYC* copy, ChromaRows rows, const ConvertedRows& rows_done) {
    const auto width = static_cast<size_t>(layout.width);
    const auto chroma_width = static_cast<size_t>(layout.chroma_width);
    const int bytes = static_cast<int>(layout.bytes_per_sample);
    std::vector<int16_t> values(2 * chroma_width);
    int16_t* const cb = values.data();
    int16_t* const cr = cb + chroma_width;
    // Two converted chroma rows, an even and an odd one: whole frames take
    // them in turn, field pixel rows alternate between them.
    std::vector<uint32_t> pairs(2 * chroma_width);
    int32_t converted[2] = {-1, -1};
    for (int32_t r = 0; r < layout.height; ++r) {
        const uint32_t* cb_cr = nullptr;
        if (chroma_width != 0) {
            const int32_t chroma_row = ChromaRowOf(r, layout.height, layout.chroma_shift_y, rows);
            uint32_t* const row_pairs = pairs.data() + static_cast<size_t>(chroma_row & 1) * chroma_width;
            if (converted[chroma_row & 1] != chroma_row) {
                converted[chroma_row & 1] = chroma_row;
                SampleValues(planes.rows[1] + chroma_row * planes.stride[1], bytes, chroma_width, scales.chroma, cb);
                SampleValues(planes.rows[2] + chroma_row * planes.stride[2], bytes, chroma_width, scales.chroma, cr);
                ChromaPairs(cb, cr, chroma_width, row_pairs);
            }
            cb_cr = row_pairs;
        }
        const size_t first = PixelIndex(layout, r, 0);
        LumaPixelRow(planes.rows[0] + r * planes.stride[0], bytes, scales.luma, cb_cr, width, layout.chroma_shift_x,
                     picture + first, copy != nullptr ? copy + first : nullptr);
        if (rows_done && ((r + 1) % kConvertedBandRows == 0 || r + 1 == layout.height)) rows_done(r + 1);
    }
}

// Pixels compared at once on the way back: a multiple of every chroma block's width.
constexpr int32_t kChunk = 16;
static_assert(kChunk == ChangedChunks::kPixels, "a chunk of the change map is a chunk compared");

bool SamePixels(const PixelYC* a, const PixelYC* b, int32_t count) {
    if (count != kChunk) return std::memcmp(a, b, static_cast<size_t>(count) * sizeof(PixelYC)) == 0;
    constexpr size_t kWords = kChunk * sizeof(PixelYC) / sizeof(uint64_t);
    uint64_t difference = 0;
    for (size_t i = 0; i < kWords; ++i) {
        uint64_t x;
        uint64_t y;
        std::memcpy(&x, reinterpret_cast<const uint8_t*>(a) + i * sizeof x, sizeof x);
        std::memcpy(&y, reinterpret_cast<const uint8_t*>(b) + i * sizeof y, sizeof y);
        difference |= x ^ y;
    }
    return difference == 0;
}

// The chroma samples of chroma row `chroma_row` in the blocks of columns
// [column_begin, column_end), whose pixels are the rows of [row_begin,
// row_end) that take that chroma row: each rewritten from the mean of its
// pixels where one of them changed that component. Row r of the filtered
// picture is filtered_of(r)'s.
template <size_t kBytes, typename FilteredOf>
void StoreChromaBlocks(const FrameLayout& layout, const SampleScale& scale, const PixelYC* original,
                       const FilteredOf& filtered_of, int32_t chroma_row, int32_t row_begin, int32_t row_end,
                       ChromaRows rows, int32_t column_begin, int32_t column_end, const WritePlanes& planes) {
    const int32_t block_width = 1 << layout.chroma_shift_x;
    const int32_t cx_end = std::min(layout.chroma_width, (column_end + block_width - 1) >> layout.chroma_shift_x);
    uint8_t* const cb_row = planes.rows[1] + chroma_row * planes.stride[1];
    uint8_t* const cr_row = planes.rows[2] + chroma_row * planes.stride[2];
    for (int32_t cx = column_begin >> layout.chroma_shift_x; cx < cx_end; ++cx) {
        const int32_t c_begin = cx << layout.chroma_shift_x;
        const int32_t c_end = std::min(layout.width, c_begin + block_width);
        bool cb_changed = false;
        bool cr_changed = false;
        int64_t cb_sum = 0;
        int64_t cr_sum = 0;
        int64_t count = 0;
        for (int32_t r = row_begin; r < row_end; ++r) {
            if (ChromaRowOf(r, layout.height, layout.chroma_shift_y, rows) != chroma_row) continue;
            const PixelYC* const filtered = filtered_of(r);
            for (int32_t c = c_begin; c < c_end; ++c) {
                const size_t i = PixelIndex(layout, r, c);
                cb_changed |= filtered[i].cb != original[i].cb;
                cr_changed |= filtered[i].cr != original[i].cr;
                cb_sum += filtered[i].cb;
                cr_sum += filtered[i].cr;
            }
            count += c_end - c_begin;
        }
        const auto index = static_cast<size_t>(cx);
        if (cb_changed) StoreSample<kBytes>(cb_row, index, scale.FromYC(RoundedMean(cb_sum, count)));
        if (cr_changed) StoreSample<kBytes>(cr_row, index, scale.FromYC(RoundedMean(cr_sum, count)));
    }
}

// One block row (the pixel rows that share a row of chroma samples) at a
// time, in chunks of columns: most chunks come back untouched and are
// skipped after one comparison (or none, where `changed` says they are
// untouched, and then the filtered picture is not read there: it may hold
// anything); in the others each changed luma sample and each chroma block
// with a change is rewritten.
template <size_t kBytes>
void StoreChanged(const FrameLayout& layout, const FrameScales& scales, const PixelYC* original,
                  const PixelYC* filtered, const WritePlanes& planes, int32_t rows_begin, int32_t rows_end,
                  ChromaRows rows, const ChangedChunks* changed) {
    const int32_t block_height = ChromaBlockRows(layout.chroma_shift_y, rows);
    const int32_t last = std::min(layout.height, rows_end);
    const auto marked = [&](int32_t row_begin, int32_t row_end, int32_t column_begin) {
        for (int32_t r = row_begin; r < row_end; ++r) {
            if (changed->Any(r, column_begin / kChunk)) return true;
        }
        return false;
    };
    for (int32_t row_begin = rows_begin; row_begin < last; row_begin += block_height) {
        const int32_t row_end = std::min(layout.height, row_begin + block_height);
        // Most block rows come back untouched as a whole: one memcmp passes them over.
        const size_t block_row = PixelIndex(layout, row_begin, 0);
        const size_t block_pixels = PixelIndex(layout, row_end, 0) - block_row;
        if (changed == nullptr &&
            std::memcmp(original + block_row, filtered + block_row, block_pixels * sizeof(PixelYC)) == 0) {
            continue;
        }
        if (changed != nullptr) {
            const int32_t chunks = (layout.width + kChunk - 1) / kChunk;
            bool any = false;
            for (int32_t r = row_begin; r < row_end && !any; ++r) any = changed->AnyInRow(r, chunks);
            if (!any) continue;
        }
        for (int32_t column_begin = 0; column_begin < layout.width; column_begin += kChunk) {
            if (changed != nullptr && !marked(row_begin, row_end, column_begin)) continue;
            const int32_t column_end = std::min(layout.width, column_begin + kChunk);
            // A row whose chunk is unmarked is the original's.
            const auto filtered_of = [&](int32_t r) {
                return changed == nullptr || changed->Any(r, column_begin / kChunk) ? filtered : original;
            };
            bool same = true;
            for (int32_t r = row_begin; r < row_end; ++r) {
                const size_t at = PixelIndex(layout, r, column_begin);
                same &= SamePixels(original + at, filtered_of(r) + at, column_end - column_begin);
            }
            if (same) continue;
            for (int32_t r = row_begin; r < row_end; ++r) {
                uint8_t* const luma_row = planes.rows[0] + r * planes.stride[0];
                const size_t first = PixelIndex(layout, r, 0);
                const PixelYC* const result = filtered_of(r);
                for (auto c = static_cast<size_t>(column_begin); c < static_cast<size_t>(column_end); ++c) {
                    if (result[first + c].y != original[first + c].y) {
                        StoreSample<kBytes>(luma_row, c, scales.luma.FromYC(result[first + c].y));
                    }
                }
            }
            if (layout.chroma_width == 0) continue;
            // The block's chroma rows: one, or in field order an even and an odd one.
            int32_t first_chroma_row = INT32_MAX;
            int32_t last_chroma_row = -1;
            for (int32_t r = row_begin; r < row_end; ++r) {
                const int32_t chroma_row = ChromaRowOf(r, layout.height, layout.chroma_shift_y, rows);
                first_chroma_row = std::min(first_chroma_row, chroma_row);
                last_chroma_row = std::max(last_chroma_row, chroma_row);
            }
            for (int32_t chroma_row = first_chroma_row; chroma_row <= last_chroma_row; ++chroma_row) {
                StoreChromaBlocks<kBytes>(layout, scales.chroma, original, filtered_of, chroma_row, row_begin,
                                          row_end, rows, column_begin, column_end, planes);
            }
        }
    }
}

}  // namespace

FrameScales MakeFrameScales(const Y4mFormat& format) {
    return FrameScales{MakeSampleScale(PlaneKind::kLuma, format.bit_depth, format.full_range),
                       MakeSampleScale(PlaneKind::kChroma, format.bit_depth, format.full_range)};
}

void SamplesToPicture(const FrameLayout& layout, const FrameScales& scales, const ReadPlanes& planes,
                      PixelYC* picture, PixelYC* copy, ChromaRows rows, const ConvertedRows& rows_done) {
    PlanesToPicture(layout, scales, planes, picture, copy, rows, rows_done);
}

void SamplesToPicture(const FrameLayout& layout, const FrameScales& scales, const uint8_t* samples,
                      PixelYC* picture, PixelYC* copy, ChromaRows rows, const ConvertedRows& rows_done) {
    SamplesToPicture(layout, scales, PackedPlanes(layout, samples), picture, copy, rows, rows_done);
}

void StoreChangedSamples(const FrameLayout& layout, const FrameScales& scales,
                         const PixelYC* original, const PixelYC* filtered, const WritePlanes& planes,
                         int32_t row_begin, int32_t row_end, ChromaRows rows, const ChangedChunks* changed) {
    if (layout.bytes_per_sample == 1) {
        StoreChanged<1>(layout, scales, original, filtered, planes, row_begin, row_end, rows, changed);
    } else {
        StoreChanged<2>(layout, scales, original, filtered, planes, row_begin, row_end, rows, changed);
    }
}

void StoreChangedSamples(const FrameLayout& layout, const FrameScales& scales,
                         const PixelYC* original, const PixelYC* filtered, uint8_t* samples,
                         int32_t row_begin, int32_t row_end, ChromaRows rows, const ChangedChunks* changed) {
    StoreChangedSamples(layout, scales, original, filtered, PackedPlanes(layout, samples), row_begin, row_end,
                        rows, changed);
}
