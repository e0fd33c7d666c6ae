#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "host/pixel_yc.h"
#include "motion/luma_plane.h"
#include "video/changed_chunks.h"
#include "video/fields.h"
#include "video/picture_conversion.h"
#include "video/y4m_format.h"

// How the frames of one stream travel between their samples and the filter's
// picture: planes (of a Y4M stream or a media file), or raw PixelYC frames.
struct FrameCodec {
    int32_t width = 0;
    int32_t height = 0;
    size_t frame_bytes = 0;
    // samples -> picture (width x height pixels, rows width apart), and the
    // same into `copy` when given. Pixels take the chroma rows that `rows` says.
    // `converted` (when not empty) hears of the rows written as they are.
    std::function<void(const uint8_t* samples, PixelYC* picture, PixelYC* copy, ChromaRows rows,
                       const ConvertedRows& converted)>
        to_picture;
    // Where the motion search takes the frame's luma from: its luma samples
    // (a sixth of the picture's bytes at 8 bits); empty: from the picture.
    std::function<LumaSource(const uint8_t* samples)> luma_source;
    // Writes rows [row_begin, row_end) of the filtered picture back into
    // `samples`, which still hold the frame that was converted to `original`
    // with `rows`. row_begin is a multiple of 16. With `changed`, only the
    // chunks it names may differ from `original`.
    std::function<void(const PixelYC* original, const PixelYC* filtered, uint8_t* samples, int32_t row_begin,
                       int32_t row_end, ChromaRows rows, const ChangedChunks* changed)>
        store;
};

FrameCodec Y4mCodec(const Y4mFormat& format);
FrameCodec RawCodec(int32_t width, int32_t height);
