#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "host/pixel_yc.h"
#include "video/changed_chunks.h"
#include "video/fields.h"
#include "video/frame_layout.h"
#include "video/sample_scale.h"
#include "video/y4m_format.h"

// The two scales a frame's planes need.
struct FrameScales {
    SampleScale luma;
    SampleScale chroma;
};

FrameScales MakeFrameScales(const Y4mFormat& format);

// Where a frame's planes lie when each has rows of its own: Y, Cb, Cr, with
// the bytes from one row to the next (Cb and Cr unused without chroma).
template <typename Byte>
struct Planes {
    Byte* rows[3] = {};
    ptrdiff_t stride[3] = {};
};
using ReadPlanes = Planes<const uint8_t>;
using WritePlanes = Planes<uint8_t>;

// The planes of a frame's samples as they follow one another, packed.
template <typename Byte>
Planes<Byte> PackedPlanes(const FrameLayout& layout, Byte* samples) {
    const auto luma_stride = static_cast<ptrdiff_t>(layout.width * layout.bytes_per_sample);
    const auto chroma_stride = static_cast<ptrdiff_t>(layout.chroma_width * layout.bytes_per_sample);
    Byte* const cb = samples + layout.luma_bytes;
    return {{samples, cb, cb + layout.chroma_bytes}, {luma_stride, chroma_stride, chroma_stride}};
}

// Told while a picture is being written that its rows [0, rows) are final,
// so that a reader can take them band by band while they are in the cache.
using ConvertedRows = std::function<void(int32_t rows)>;
// The rows between two such reports of the conversion (the last band may be shorter).
inline constexpr int32_t kConvertedBandRows = 32;

// Fills `picture` (width x height pixels, rows width apart) from a frame's
// samples, and `copy` too when given (in the same pass, each row while it is
// still in the cache). Each chroma sample is repeated to every pixel that
// shares it, the rows that share one as `rows` says (a frame filtered by
// field takes its fields' own); a mono frame gets chroma 0. `converted`,
// when given, hears of every kConvertedBandRows rows written, and of the
// last row.
void SamplesToPicture(const FrameLayout& layout, const FrameScales& scales, const uint8_t* samples,
                      PixelYC* picture, PixelYC* copy = nullptr, ChromaRows rows = ChromaRows::kFrame,
                      const ConvertedRows& converted = {});
void SamplesToPicture(const FrameLayout& layout, const FrameScales& scales, const ReadPlanes& planes,
                      PixelYC* picture, PixelYC* copy = nullptr, ChromaRows rows = ChromaRows::kFrame,
                      const ConvertedRows& converted = {});

// Brings the filter's changes back into `samples`, which still hold the frame
// that was converted to `original`. Whatever the filter left alone keeps its
// sample bit for bit: a luma sample is rewritten only where y changed, a
// chroma sample only where cb (or cr) changed at one of the pixels sharing
// it, and then from the mean of those pixels. Only the rows from `row_begin`
// (a multiple of 4, where the rows sharing chroma rows start) to `row_end`
// are looked at. `rows` says which pixels share a chroma sample, as the
// picture was converted. With `changed`, only the chunks it names can
// differ, and only they are compared: what `filtered` holds in the others
// is not read.
void StoreChangedSamples(const FrameLayout& layout, const FrameScales& scales,
                         const PixelYC* original, const PixelYC* filtered, uint8_t* samples,
                         int32_t row_begin = 0, int32_t row_end = INT32_MAX, ChromaRows rows = ChromaRows::kFrame,
                         const ChangedChunks* changed = nullptr);
void StoreChangedSamples(const FrameLayout& layout, const FrameScales& scales,
                         const PixelYC* original, const PixelYC* filtered, const WritePlanes& planes,
                         int32_t row_begin = 0, int32_t row_end = INT32_MAX, ChromaRows rows = ChromaRows::kFrame,
                         const ChangedChunks* changed = nullptr);
