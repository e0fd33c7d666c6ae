#pragma once

#include <cstddef>
#include <cstdint>

#include "host/pixel_yc.h"

// The host's per-frame record. Images are max_width x max_height pixels,
// row r starting r * max_width pixels after the image start; only the first
// width pixels of the first height rows belong to the frame.
struct FrameProcInfo {
    int32_t reserved_0;
    PixelYC* edit_image;
    PixelYC* temp_image;
    int32_t width;
    int32_t height;
    int32_t max_width;
    int32_t max_height;
    int32_t frame;        // from 0
    int32_t frame_count;
    int32_t reserved_36[6];
    void* edit_handle;    // opaque, handed back to the host's services
};

#if INTPTR_MAX == INT32_MAX
static_assert(offsetof(FrameProcInfo, edit_image) == 4);
static_assert(offsetof(FrameProcInfo, temp_image) == 8);
static_assert(offsetof(FrameProcInfo, width) == 12);
static_assert(offsetof(FrameProcInfo, height) == 16);
static_assert(offsetof(FrameProcInfo, max_width) == 20);
static_assert(offsetof(FrameProcInfo, max_height) == 24);
static_assert(offsetof(FrameProcInfo, frame) == 28);
static_assert(offsetof(FrameProcInfo, frame_count) == 32);
static_assert(offsetof(FrameProcInfo, edit_handle) == 60);
#endif
