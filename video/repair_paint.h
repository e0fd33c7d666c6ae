#pragma once

#include <cstdint>

#include "host/pixel_yc.h"
#include "video/fields.h"

// The tuning view's colour: the chroma that marks a repaired pixel, strong
// magenta on any luma, so that the picture under it stays readable.
inline constexpr int16_t kRepairPaintCb = 2048;
inline constexpr int16_t kRepairPaintCr = 2048;

// Paints the repairs of `output` (against `input`, both width x height
// pixels, rows `stride` apart, or width apart when it is 0) through their
// chroma only. Chroma is painted by
// blocks of 1 << chroma_shift_x by 1 << chroma_shift_y pixels, the pixels that
// share one chroma sample of the stream (`rows` says which rows share one): a
// block with any repaired pixel is painted whole, so that its shared sample
// takes the colour undiluted.
void PaintRepairs(const PixelYC* input, PixelYC* output, int32_t width, int32_t height, int chroma_shift_x,
                  int chroma_shift_y, ChromaRows rows, bool lifts_are_repairs, int32_t stride = 0);
