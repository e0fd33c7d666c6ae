#pragma once

#include <cstdint>

#include "host/pixel_yc.h"

// The two fields of an interlaced picture: the top field holds rows 0, 2,
// 4, ... (so the extra row of an odd height is its), the bottom field rows
// 1, 3, 5, ... Which one comes first in time does not matter here.
enum class Field : int { kTop = 0, kBottom = 1 };

constexpr int32_t FieldRows(int32_t height, Field field) {
    return (height + 1 - static_cast<int32_t>(field)) / 2;
}

// Splits `picture` (width x height pixels, rows width apart) into its two
// field pictures, each width x FieldRows pixels, rows width apart.
void SplitFields(const PixelYC* picture, int32_t width, int32_t height, PixelYC* top, PixelYC* bottom);

// The reverse of SplitFields.
void WeaveFields(const PixelYC* top, const PixelYC* bottom, int32_t width, int32_t height, PixelYC* picture);

// Copies the rows of one field from one picture to another of the same
// geometry (width x height pixels, rows `stride` apart, or width apart when
// it is 0).
void CopyFieldRows(const PixelYC* from, PixelYC* to, int32_t width, int32_t height, Field field, int32_t stride = 0);
