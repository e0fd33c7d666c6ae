#pragma once

#include <cstdint>
#include <vector>

#include "host/pixel_yc.h"

// A picture's luma as the motion search sees it: 8 bits a sample (the
// filter's 12-bit scale shifted down, clamped to 0-255), surrounded by a
// margin that repeats the edge samples, so that a block may be compared at
// any offset up to the margin without reading outside the plane.
struct LumaPlane {
    int32_t width = 0;
    int32_t height = 0;
    int32_t margin = 0;
    int32_t stride = 0;  // width + 2 × margin
    std::vector<uint8_t> samples;

    // Sample (x, y); x and y may lie up to `margin` outside the picture.
    const uint8_t* At(int32_t x, int32_t y) const {
        return samples.data() + static_cast<ptrdiff_t>(y + margin) * stride + (x + margin);
    }
    uint8_t* At(int32_t x, int32_t y) {
        return samples.data() + static_cast<ptrdiff_t>(y + margin) * stride + (x + margin);
    }
};

// The luma of `picture` (`width` × `height` pixels, rows `stride` pixels
// apart). With `despike`, each sample is the median of itself and the samples
// above and below it: a dropout one line high is gone from the plane, so that
// it cannot draw a vector onto a bright or dark line of the neighbour frame,
// while every detail two or more lines high stays.
void BuildLumaPlane(const PixelYC* picture, int32_t width, int32_t height, int32_t stride, bool despike,
                    int32_t margin, LumaPlane* plane);

// `fine` at half the size (rounded up), each sample the rounded mean of a
// 2 × 2 square; its margin is `margin`.
void HalveLumaPlane(const LumaPlane& fine, int32_t margin, LumaPlane* coarse);
