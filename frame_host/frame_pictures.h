#pragma once

#include <cstdint>

#include "host/pixel_yc.h"
#include "motion/picture_luma.h"
#include "video/fields.h"

// The unfiltered pictures around one frame, each width x height pixels with
// rows `stride` apart: the frame before, the frame itself and the frame after,
// already the nearest frames inside the clip (at its ends the frame itself).
struct FramePictures {
    const PixelYC* previous = nullptr;
    const PixelYC* current = nullptr;
    const PixelYC* next = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int64_t frame = 0;
    int64_t frame_count = 0;  // at least enough to tell whether this is the last frame
    // The three pictures' luma pyramids where the host built them already
    // (with the frame choices' motion settings); null ones are built when needed.
    const PictureLuma* luma[3] = {};
    // Pixels from one row to the next, in the pictures and in the frame
    // call's buffers; 0 for width.
    int32_t stride = 0;
    // Which chroma rows each picture's pixels took when it was converted:
    // the current one's are the frame call's (its fields' own when it is
    // filtered by field); a neighbour's may be the other kind.
    ChromaRows chroma_rows[3] = {ChromaRows::kFrame, ChromaRows::kFrame, ChromaRows::kFrame};
};
