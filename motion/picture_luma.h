#pragma once

#include <cstddef>
#include <cstdint>

#include "host/pixel_yc.h"
#include "motion/motion_search.h"

// A frame's luma pyramids, built once when the host converts the frame, so
// that the frame calls that align it (as a neighbour of two frames, and as
// the frame itself) do not build them again: the whole frame's, or its two
// fields' (the top field is rows 0, 2, ...). The kind not built is empty.
struct PictureLuma {
    LumaPyramid whole;
    LumaPyramid fields[2];
};

// Builds the pyramids of `picture` (`width` × `height` pixels, rows `width`
// apart) for the search `settings`.
void BuildPictureLuma(const PixelYC* picture, int32_t width, int32_t height, bool fields,
                      const MotionSettings& settings, PictureLuma* luma);
// The same from the luma of `source` (the frame's rows), the same bytes when
// it is the frame's samples and their table.
void BuildPictureLuma(const LumaSource& source, int32_t width, int32_t height, bool fields,
                      const MotionSettings& settings, PictureLuma* luma);

// The pyramid of the picture whose rows start `first_pixel` pixels into the
// frame and lie `stride` pixels apart (the whole frame, or a field), or null
// when `luma` is null or does not hold it.
const LumaPyramid* PyramidOf(const PictureLuma* luma, size_t first_pixel, int32_t width, int32_t stride);
