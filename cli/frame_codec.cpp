/*
 * Builds the sets of functions that carry frames from their samples to the filter's picture and
 * back. For each frame to_picture comes first, and store later writes the filtered rows over the
 * same samples, so that buffer has to stay untouched in between. The functions capture their
 * tables and sizes by value or shared pointer, so a codec does not depend on the format it was
 * made from.
 */
#include "cli/frame_codec.h"

#include <algorithm>
#include <memory>

#include "motion/luma_rows.h"
#include "video/frame_layout.h"
#include "video/picture_conversion.h"
#include "video/raw_frame.h"

FrameCodec Y4mCodec(const Y4mFormat& format) {
    const FrameLayout layout = LayoutOf(format);
    // Shared, because std::function copies its captures: all copies of the codec use this one
    // table. It is const, as the pipeline's workers call these functions at the same time.
    auto scales = std::make_shared<const FrameScales>(MakeFrameScales(format));
    FrameCodec codec;
    codec.width = format.width;
    codec.height = format.height;
    codec.frame_bytes = layout.frame_bytes;
    codec.to_picture = [layout, scales](const uint8_t* samples, PixelYC* picture, PixelYC* copy, ChromaRows rows,
                                        const ConvertedRows& converted) {
        SamplesToPicture(layout, *scales, samples, picture, copy, rows, converted);
    };
    auto search_luma = std::make_shared<const SearchLumaMap>(MakeSearchLumaMap(scales->luma.to_yc));
    codec.luma_source = [layout, search_luma](const uint8_t* samples) {
        const ReadPlanes planes = PackedPlanes(layout, samples);
        // The map goes out as a bare pointer, so the result must not outlive the codec's
        // luma_source and its copies.
        return LumaSource{nullptr, planes.rows[0], planes.stride[0], static_cast<int>(layout.bytes_per_sample),
                          search_luma.get()};
    };
    codec.store = [layout, scales](const PixelYC* original, const PixelYC* filtered, uint8_t* samples,
                                   int32_t row_begin, int32_t row_end, ChromaRows rows,
                                   const ChangedChunks* changed) {
        StoreChangedSamples(layout, *scales, original, filtered, samples, row_begin, row_end, rows, changed);
    };
    return codec;
}

// Leaves luma_source empty, which makes the pipeline take the luma for the motion search from the
// converted picture.
FrameCodec RawCodec(int32_t width, int32_t height) {
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    FrameCodec codec;
    codec.width = width;
    codec.height = height;
    codec.frame_bytes = pixels * kRawBytesPerPixel;
    // Each pixel has chroma of its own: no rows to choose.
    // Its rows are told of by none: a reader takes the picture once it is written.
    codec.to_picture = [pixels](const uint8_t* samples, PixelYC* picture, PixelYC* copy, ChromaRows,
                                const ConvertedRows&) {
        RawToPicture(samples, pixels, picture);
        if (copy != nullptr) RawToPicture(samples, pixels, copy);
    };
    // The samples hold the input: only the chunks that may have changed are written.
    codec.store = [width](const PixelYC*, const PixelYC* filtered, uint8_t* samples, int32_t row_begin,
                          int32_t row_end, ChromaRows, const ChangedChunks* changed) {
        const auto row_pixels = static_cast<size_t>(width);
        // Without a chunk list the whole band is converted in one run, as rows lie width pixels
        // apart with no padding. With width 720 and row_begin 16 it starts at pixel 11520.
        if (changed == nullptr) {
            const size_t first = static_cast<size_t>(row_begin) * row_pixels;
            PictureToRaw(filtered + first, static_cast<size_t>(row_end - row_begin) * row_pixels,
                         samples + first * kRawBytesPerPixel);
            return;
        }
        for (int32_t r = row_begin; r < row_end; ++r) {
            for (int32_t from = 0; from < width; from += ChangedChunks::kPixels) {
                // A skipped chunk keeps its input bytes exactly, with no conversion there and
                // back.
                if (!changed->Any(r, from / ChangedChunks::kPixels)) continue;
                const size_t first = static_cast<size_t>(r) * row_pixels + static_cast<size_t>(from);
                // Where width is no multiple of kPixels, the last chunk is cut short at the row's
                // end; a full one would run into the next row, or past the buffer on the last.
                PictureToRaw(filtered + first, static_cast<size_t>(std::min(ChangedChunks::kPixels, width - from)),
                             samples + first * kRawBytesPerPixel);
            }
        }
    };
    return codec;
}
