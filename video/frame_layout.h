#pragma once

#include <cstddef>
#include <cstdint>

#include "video/y4m_format.h"

// Where the planes of one frame lie in its bytes: Y, then Cb, then Cr.
struct FrameLayout {
    int32_t width = 0;
    int32_t height = 0;
    int32_t chroma_width = 0;   // 0 without chroma
    int32_t chroma_height = 0;
    int chroma_shift_x = 0;
    int chroma_shift_y = 0;
    size_t bytes_per_sample = 1;
    size_t luma_bytes = 0;
    size_t chroma_bytes = 0;    // one chroma plane
    size_t frame_bytes = 0;
};

// The layout of a format whose geometry is within kMaxFrameSide and
// kMaxFramePixels (ParseY4mHeader guarantees that).
FrameLayout LayoutOf(const Y4mFormat& format);
