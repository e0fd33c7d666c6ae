#include "video/picture_conversion.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

uint32_t LoadSample(const uint8_t* plane, size_t index, size_t bytes_per_sample) {
    if (bytes_per_sample == 1) return plane[index];
    const uint8_t* p = plane + 2 * index;
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8);
}

void StoreSample(uint8_t* plane, size_t index, size_t bytes_per_sample, uint16_t value) {
    if (bytes_per_sample == 1) {
        plane[index] = static_cast<uint8_t>(value);
        return;
    }
    uint8_t* p = plane + 2 * index;
    p[0] = static_cast<uint8_t>(value & 0xff);
    p[1] = static_cast<uint8_t>(value >> 8);
}

size_t PixelIndex(const FrameLayout& layout, int32_t row, int32_t column) {
    return static_cast<size_t>(row) * static_cast<size_t>(layout.width) + static_cast<size_t>(column);
}

// Mean of n values, rounded half away from zero.
int16_t RoundedMean(int64_t sum, int64_t n) {
    const int64_t half = n / 2;
    return static_cast<int16_t>(sum >= 0 ? (sum + half) / n : -((-sum + half) / n));
}

// One chroma component: the pixels of the block that shares chroma sample
// (cx, cy), and the member of PixelYC it lives in.
template <int16_t PixelYC::*kComponent>
void StoreChromaPlane(const FrameLayout& layout, const SampleScale& scale, const PixelYC* original,
                      const PixelYC* filtered, const std::vector<bool>& row_changed, uint8_t* plane) {
    for (int32_t cy = 0; cy < layout.chroma_height; ++cy) {
        const int32_t row_begin = cy << layout.chroma_shift_y;
        const int32_t row_end = std::min(layout.height, (cy + 1) << layout.chroma_shift_y);
        bool any_row_changed = false;
        for (int32_t r = row_begin; r < row_end; ++r) any_row_changed |= row_changed[static_cast<size_t>(r)];
        if (!any_row_changed) continue;
        for (int32_t cx = 0; cx < layout.chroma_width; ++cx) {
            const int32_t column_begin = cx << layout.chroma_shift_x;
            const int32_t column_end = std::min(layout.width, (cx + 1) << layout.chroma_shift_x);
            bool changed = false;
            int64_t sum = 0;
            for (int32_t r = row_begin; r < row_end; ++r) {
                for (int32_t c = column_begin; c < column_end; ++c) {
                    const size_t i = PixelIndex(layout, r, c);
                    changed |= filtered[i].*kComponent != original[i].*kComponent;
                    sum += filtered[i].*kComponent;
                }
            }
            if (!changed) continue;
            const int64_t count = int64_t{row_end - row_begin} * (column_end - column_begin);
            const size_t index = static_cast<size_t>(cy) * static_cast<size_t>(layout.chroma_width) +
                                 static_cast<size_t>(cx);
            StoreSample(plane, index, layout.bytes_per_sample, scale.FromYC(RoundedMean(sum, count)));
        }
    }
}

// One row of pixels at a time: the row's chroma samples are converted once,
// then every pixel is written whole, with the chroma it shares.
template <size_t kBytes>
void PlanesToPicture(const FrameLayout& layout, const FrameScales& scales, const uint8_t* samples,
                     PixelYC* picture) {
    const int16_t* const luma = scales.luma.to_yc.data();
    const int16_t* const chroma = scales.chroma.to_yc.data();
    const uint8_t* const cb_plane = samples + layout.luma_bytes;
    const uint8_t* const cr_plane = cb_plane + layout.chroma_bytes;
    const auto width = static_cast<size_t>(layout.width);
    const auto chroma_width = static_cast<size_t>(layout.chroma_width);
    const int shift_x = layout.chroma_shift_x;
    if (chroma_width == 0) {
        const size_t pixels = width * static_cast<size_t>(layout.height);
        for (size_t i = 0; i < pixels; ++i) picture[i] = PixelYC{luma[LoadSample(samples, i, kBytes)], 0, 0};
        return;
    }
    std::vector<int16_t> cb_row(chroma_width);
    std::vector<int16_t> cr_row(chroma_width);
    for (int32_t r = 0; r < layout.height; ++r) {
        if ((r & ((1 << layout.chroma_shift_y) - 1)) == 0) {
            const size_t chroma_first = static_cast<size_t>(r >> layout.chroma_shift_y) * chroma_width;
            for (size_t cx = 0; cx < chroma_width; ++cx) {
                cb_row[cx] = chroma[LoadSample(cb_plane, chroma_first + cx, kBytes)];
                cr_row[cx] = chroma[LoadSample(cr_plane, chroma_first + cx, kBytes)];
            }
        }
        const size_t first = PixelIndex(layout, r, 0);
        PixelYC* const row = picture + first;
        const int16_t* const cb = cb_row.data();
        const int16_t* const cr = cr_row.data();
        for (size_t c = 0; c < width; ++c) {
            const size_t cx = c >> shift_x;
            row[c] = PixelYC{luma[LoadSample(samples, first + c, kBytes)], cb[cx], cr[cx]};
        }
    }
}

}  // namespace

FrameScales MakeFrameScales(const Y4mFormat& format) {
    return FrameScales{MakeSampleScale(PlaneKind::kLuma, format.bit_depth, format.full_range),
                       MakeSampleScale(PlaneKind::kChroma, format.bit_depth, format.full_range)};
}

void SamplesToPicture(const FrameLayout& layout, const FrameScales& scales, const uint8_t* samples,
                      PixelYC* picture) {
    if (layout.bytes_per_sample == 1) {
        PlanesToPicture<1>(layout, scales, samples, picture);
    } else {
        PlanesToPicture<2>(layout, scales, samples, picture);
    }
}

void StoreChangedSamples(const FrameLayout& layout, const FrameScales& scales,
                         const PixelYC* original, const PixelYC* filtered, uint8_t* samples) {
    // Most rows come back untouched; find those first and skip them.
    std::vector<bool> row_changed(static_cast<size_t>(layout.height));
    const size_t row_bytes = static_cast<size_t>(layout.width) * sizeof(PixelYC);
    for (int32_t r = 0; r < layout.height; ++r) {
        const size_t begin = PixelIndex(layout, r, 0);
        row_changed[static_cast<size_t>(r)] = std::memcmp(original + begin, filtered + begin, row_bytes) != 0;
        if (!row_changed[static_cast<size_t>(r)]) continue;
        for (size_t i = begin; i < begin + static_cast<size_t>(layout.width); ++i) {
            if (filtered[i].y != original[i].y) {
                StoreSample(samples, i, layout.bytes_per_sample, scales.luma.FromYC(filtered[i].y));
            }
        }
    }
    if (layout.chroma_width == 0) return;
    uint8_t* const cb_plane = samples + layout.luma_bytes;
    StoreChromaPlane<&PixelYC::cb>(layout, scales.chroma, original, filtered, row_changed, cb_plane);
    StoreChromaPlane<&PixelYC::cr>(layout, scales.chroma, original, filtered, row_changed,
                                   cb_plane + layout.chroma_bytes);
}
