/*
 * Builds the moved picture by walking the field's block rows, joining equal vectors into runs and
 * copying each run row by row, with source coordinates clamped to the picture. `out` must not
 * overlap `neighbour`, which is read throughout.
 */
#include "motion/compensate.h"

#include <algorithm>
#include <cstring>

void CompensateMotion(const PixelYC* neighbour, int32_t width, int32_t height, int32_t stride,
                      const MotionField& field, PixelYC* out) {
    const int32_t block = field.block;
    for (int32_t row = 0; row < field.rows; ++row) {
        const int32_t y0 = row * block;
        const int32_t rows = std::min(block, height - y0);
        // Neighbouring blocks with one vector are one run of pixels, copied at once.
        for (int32_t first = 0, last = 0; first < field.columns; first = last) {
            const MotionVector v = field.At(first, row);
            for (last = first + 1; last < field.columns && field.At(last, row) == v;) ++last;
            const int32_t x0 = first * block;
            // The last block may be cut: with width 100 and blocks of 16, a run of columns 5 and 6
            // starts at 80 and has min(112, 100) - 80 = 20 pixels.
            const int32_t columns = std::min(last * block, width) - x0;
            const int32_t from_x = x0 + v.dx;
            // Decided once for the run, as it depends on dx alone; rows are clamped separately.
            // With dx = 3 that run would end at 103, past 100, so it is copied pixel by pixel.
            const bool inside = from_x >= 0 && from_x + columns <= width;
            for (int32_t y = y0; y < y0 + rows; ++y) {
                const PixelYC* source = neighbour + static_cast<ptrdiff_t>(std::clamp(y + v.dy, 0, height - 1)) * stride;
                PixelYC* target = out + static_cast<ptrdiff_t>(y) * stride + x0;
                if (inside) {
                    std::memcpy(target, source + from_x, static_cast<size_t>(columns) * sizeof(PixelYC));
                } else {
                    for (int32_t x = 0; x < columns; ++x) target[x] = source[std::clamp(from_x + x, 0, width - 1)];
                }
            }
        }
    }
}
