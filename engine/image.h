#pragma once

#include <cstddef>
#include <cstdint>

#include "host/pixel_yc.h"

// Row r of an image whose rows are `stride` pixels apart.
inline PixelYC* ImageRow(PixelYC* image, int32_t stride, int32_t row) {
    return image + static_cast<ptrdiff_t>(row) * stride;
}
inline const PixelYC* ImageRow(const PixelYC* image, int32_t stride, int32_t row) {
    return image + static_cast<ptrdiff_t>(row) * stride;
}

// A count that comes from the host as a signed value; negative means none.
inline size_t CountOf(int32_t value) { return value > 0 ? static_cast<size_t>(value) : 0; }
