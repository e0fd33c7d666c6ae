/*
 * Separates, joins and copies the fields of interlaced pictures, and converts between the two
 * chroma row orders. A field is reached by doubling the stride, which steps over the other field's
 * rows, and by starting one row down for the bottom one. Row copies all go through CopyRows, whose
 * strides count pixels, not bytes.
 */
#include "video/fields.h"

#include <cstddef>
#include <cstring>
#include <utility>

namespace {

// Copies `rows` rows of `width` pixels, from rows `from_stride` apart to rows
// `to_stride` apart.
void CopyRows(const PixelYC* from, size_t from_stride, PixelYC* to, size_t to_stride, int32_t rows,
              int32_t width) {
    const size_t bytes = static_cast<size_t>(width) * sizeof(PixelYC);
    for (int32_t r = 0; r < rows; ++r) {
        // memcpy requires that source and destination rows do not overlap.
        std::memcpy(to + static_cast<size_t>(r) * to_stride, from + static_cast<size_t>(r) * from_stride, bytes);
    }
}

}  // namespace

void SplitFields(const PixelYC* picture, int32_t width, int32_t height, PixelYC* top, PixelYC* bottom) {
    const auto w = static_cast<size_t>(width);
    CopyRows(picture, 2 * w, top, w, FieldRows(height, Field::kTop), width);
    // With height 5 the top field gets 3 rows and the bottom one 2.
    CopyRows(picture + w, 2 * w, bottom, w, FieldRows(height, Field::kBottom), width);
}

void WeaveFields(const PixelYC* top, const PixelYC* bottom, int32_t width, int32_t height, PixelYC* picture) {
    const auto w = static_cast<size_t>(width);
    CopyRows(top, w, picture, 2 * w, FieldRows(height, Field::kTop), width);
    CopyRows(bottom, w, picture + w, 2 * w, FieldRows(height, Field::kBottom), width);
}

void CopyFieldRows(const PixelYC* from, PixelYC* to, int32_t width, int32_t height, Field field, int32_t stride) {
    const auto w = static_cast<size_t>(stride > 0 ? stride : width);
    // The enum's value doubles as the index of the field's first row, 0 or 1.
    const size_t first = static_cast<size_t>(field) * w;
    CopyRows(from + first, 2 * w, to + first, 2 * w, FieldRows(height, field), width);
}

void SwapFieldChroma(PixelYC* picture, int32_t width, int32_t height, int32_t stride) {
    const auto w = static_cast<size_t>(width);
    const auto row_pixels = static_cast<size_t>(stride > 0 ? stride : width);
    // Height 6 swaps rows 1 and 2 and stops at r = 5, which has no row below, so row 5 keeps its
    // chroma. A second run undoes the first.
    for (int32_t r = 1; r + 1 < height; r += 4) {
        PixelYC* const upper = picture + static_cast<size_t>(r) * row_pixels;
        PixelYC* const lower = upper + row_pixels;
        for (size_t c = 0; c < w; ++c) {
            std::swap(upper[c].cb, lower[c].cb);
            std::swap(upper[c].cr, lower[c].cr);
        }
    }
}

void CopySwappingFieldChroma(const PixelYC* from, PixelYC* to, int32_t width, int32_t height, int32_t stride) {
    const auto row_pixels = static_cast<size_t>(stride > 0 ? stride : width);
    CopyRows(from, row_pixels, to, row_pixels, height, width);
    SwapFieldChroma(to, width, height, stride);
}
