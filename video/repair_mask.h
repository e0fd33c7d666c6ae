#pragma once

#include <cstddef>
#include <cstdint>

#include "host/pixel_yc.h"

// Where the luma was repaired, as a picture: `maximum` at every repaired
// pixel of `output` (against `input`, both `rows` rows of `width` pixels,
// rows `width` apart) and 0 elsewhere, into samples of `bytes_per_sample`
// bytes (1, or 2 in the machine's order) whose rows lie `stride` bytes apart.
void WriteRepairMask(const PixelYC* input, const PixelYC* output, int32_t width, int32_t rows,
                     bool lifts_are_repairs, int bytes_per_sample, uint16_t maximum, uint8_t* mask,
                     ptrdiff_t stride);
