#pragma once

#include <cstdint>

#include "host/pixel_yc.h"
#include "motion/motion_field.h"

// The neighbour picture moved block by block onto the current one: each
// block of `out` is a copy of whole pixels (y, cb, cr) of the block of
// `neighbour` that its vector points to. Where a vector points past the
// picture's edge, the edge pixels are repeated; nothing outside `neighbour`'s
// `width` × `height` pixels is read. Both pictures have rows `stride` pixels apart.
void CompensateMotion(const PixelYC* neighbour, int32_t width, int32_t height, int32_t stride,
                      const MotionField& field, PixelYC* out);
