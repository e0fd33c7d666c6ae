/*
 * Marks repaired pixels by overwriting chroma while leaving luma as it is. Each block is examined
 * in full first and painted in a second pass. Since repairs are judged by luma alone, painting one
 * block cannot change what is found in another.
 */
#include "video/repair_paint.h"

#include <algorithm>
#include <cstddef>

#include "video/luma_repairs.h"

void PaintRepairs(const PixelYC* input, PixelYC* output, int32_t width, int32_t height, int chroma_shift_x,
                  int chroma_shift_y, ChromaRows rows, bool lifts_are_repairs, int32_t stride) {
    const int32_t block_width = 1 << chroma_shift_x;
    const int32_t block_height = ChromaBlockRows(chroma_shift_y, rows);
    const auto row_pixels = static_cast<size_t>(stride > 0 ? stride : width);
    const auto at = [row_pixels](int32_t r, int32_t c) {
        return static_cast<size_t>(r) * row_pixels + static_cast<size_t>(c);
    };
    const auto chroma_row = [&](int32_t r) { return ChromaRowOf(r, height, chroma_shift_y, rows); };
    for (int32_t row_begin = 0; row_begin < height; row_begin += block_height) {
        // Blocks at the bottom and right edges are cut short: a width of 5 with blocks of 2 leaves
        // column 4 alone.
        const int32_t row_end = std::min(height, row_begin + block_height);
        for (int32_t column_begin = 0; column_begin < width; column_begin += block_width) {
            const int32_t column_end = std::min(width, column_begin + block_width);
            // The block's pixels that share a chroma sample with a repaired one.
            bool repaired[2] = {};
            for (int32_t r = row_begin; r < row_end; ++r) {
                for (int32_t c = column_begin; c < column_end; ++c) {
                    // A block can span an even and an odd chroma row in field order, so parity
                    // keeps their flags apart and a repair in one field does not colour the
                    // other's rows.
                    repaired[chroma_row(r) & 1] |= IsRepair(input[at(r, c)], output[at(r, c)], lifts_are_repairs);
                }
            }
            // Painting waits for the whole block, as a repair in its last pixel also colours its
            // first.
            for (int32_t r = row_begin; r < row_end; ++r) {
                if (!repaired[chroma_row(r) & 1]) continue;
                for (int32_t c = column_begin; c < column_end; ++c) {
                    output[at(r, c)].cb = kRepairPaintCb;
                    output[at(r, c)].cr = kRepairPaintCr;
                }
            }
        }
    }
}
