/*
 * Looks for one-line luma spikes column by column. Second differences of a column's luma go into
 * the profile; each pixel is then copied from edit_image to temp_image, with a negated luma
 * proposal where the profile and both neighbour frames point to a spike. RowPassReference settles
 * these marks afterwards, and needs the same line_step and an edit_image still holding the source.
 */
#include <cstdlib>

#include "engine/image.h"
#include "engine/neighbour_frame.h"
#include "engine/neighbour_tests.h"
#include "engine/reference/reference.h"

void ColumnPassReference(FrameProcInfo* info, const NeighbourFrame& prev_image,
                         const NeighbourFrame& next_image, int16_t* profile, int line_step,
                         bool field_mode, const Thresholds& thresholds) {
    const int32_t spike_level = thresholds.spike_level;
    const int32_t still_level = thresholds.still_level;
    PixelYC* const source = info->edit_image;
    PixelYC* const work = info->temp_image;
    const int32_t width = info->width;
    const int32_t height = info->height;
    const int32_t stride = info->max_width;
    auto at = [stride](auto* image, int32_t row, int32_t column) -> auto& {
        return ImageRow(image, stride, row)[column];
    };
    const NeighbourGeometry geometry{width, height, stride};

    for (int32_t x = 0; x < width; ++x) {
        // Too few rows for a border above and below: the frame passes through.
        if (height < 2 * line_step) {
            for (int32_t k = 0; k < height; ++k) at(work, k, x) = at(source, k, x);
            continue;
        }

        // Zero borders make a * b zero in the outermost examined rows, so no mark is set there.
        for (int32_t k = 0; k < line_step; ++k) profile[k] = 0;
        for (int32_t k = height - line_step; k < height; ++k) profile[k] = 0;
        // Filled for the whole column before the loop below clamps the source, so each difference
        // uses the lumas as they came in.
        for (int32_t k = line_step; k < height - line_step; ++k) {
            profile[k] = SecondDifference(at(source, k - line_step, x).y, at(source, k, x).y,
                                          at(source, k + line_step, x).y);
        }

        for (int32_t k = 0; k < line_step; ++k) at(work, k, x) = at(source, k, x);

        for (int32_t k = line_step; k < height - line_step; ++k) {
            PixelYC& s = at(source, k, x);
            const PixelYC& p = NeighbourPixel(prev_image, geometry, k, x);
            const PixelYC& n = NeighbourPixel(next_image, geometry, k, x);
            const bool moving = !StillAgainst(s, p, still_level) && !StillAgainst(s, n, still_level);
            // Left negative, an unmarked luma would pass for a mark in the row pass.
            if (s.y < 0) s.y = 0;

            bool repair = false;
            if (moving) {
                const int32_t c = profile[k];
                // In field mode only lines brighter than their neighbours qualify.
                const bool spike = field_mode ? c > spike_level : std::abs(c) > spike_level;
                if (spike) {
                    const int32_t a = profile[k - line_step];
                    const int32_t b = profile[k + line_step];
                    // With line_step 1, lumas 100, 100, 400, 100, 100 give c = 600 and a = b =
                    // -300; the proposal 100 is stored as -100.
                    repair = a * b > 0 && b * c < 0 && MotionAgainst(s, p) && MotionAgainst(s, n);
                }
            }

            if (repair) {
                // The line above is already clamped; the line below is not yet.
                const int32_t m =
                    (at(source, k + line_step, x).y + at(source, k - line_step, x).y) / 2;
                at(work, k, x) = PixelYC{static_cast<int16_t>(-m), s.cb, s.cr};
            } else {
                at(work, k, x) = s;
            }
        }

        for (int32_t k = height - line_step; k < height; ++k) at(work, k, x) = at(source, k, x);
    }
}
