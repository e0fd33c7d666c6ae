#pragma once

#include <cstddef>
#include <cstdint>

#include "host/pixel_yc.h"

// Raw frames are PixelYC as they are in memory on the host: y, cb, cr, each a
// little-endian signed 16-bit number, 6 bytes a pixel, rows without padding.
inline constexpr size_t kRawBytesPerPixel = 6;

void RawToPicture(const uint8_t* bytes, size_t pixels, PixelYC* picture);
void PictureToRaw(const PixelYC* picture, size_t pixels, uint8_t* bytes);
