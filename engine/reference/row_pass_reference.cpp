/*
 * Settles the marks that ColumnPassReference left as negative lumas in temp_image, scanning each
 * examined row from left to right. A run of marks that opens with a large enough luma step and
 * reaches the minimum length is negated back into plain luma; other marks get their luma back from
 * edit_image. Chroma is never touched.
 */
#include <cstdlib>

#include "engine/image.h"
#include "engine/reference/reference.h"

void RowPassReference(const FilterTable* table, FrameProcInfo* info, int line_step,
                      const Thresholds& thresholds) {
    const int32_t spike_level = thresholds.spike_level;
    const int32_t width = info->width;
    const int32_t height = info->height;
    const int32_t stride = info->max_width;

    for (int32_t k = line_step; k < height - line_step; ++k) {
        PixelYC* const work = ImageRow(info->temp_image, stride, k);
        const PixelYC* const source = ImageRow(info->edit_image, stride, k);
        auto reject = [&](int32_t from, int32_t count) {
            for (int32_t i = from; i < from + count; ++i) work[i].y = source[i].y;
        };
        auto accept = [&](int32_t from, int32_t count) {
            for (int32_t i = from; i < from + count; ++i) work[i].y = static_cast<int16_t>(-work[i].y);
        };
        auto long_enough = [&](int32_t run_length) {
            return run_length >= table->track[kTrackMinRun];
        };

        int32_t run_length = 0;
        int32_t run_start = 0;
        for (int32_t x = 0; x < width; ++x) {
            const int32_t y = work[x].y;
            if (y < 0) {
                if (run_length > 0) {
                    // Only the opening pixel has to pass the step test; later marks just extend
                    // the run.
                    ++run_length;
                } else if (x > 0 && std::abs(-y - work[x - 1].y) > spike_level) {
                    run_start = x;
                    run_length = 1;
                } else {
                    // The next mark is then compared with this restored luma, so a run can still
                    // open further right.
                    reject(x, 1);
                }
            } else if (run_length > 0) {
                if (long_enough(run_length)) {
                    accept(run_start, run_length);
                    // The index stays in the row because a run never opens at x = 0. With a
                    // minimum of 3, lumas 300, -100, -100, -100, 300 become 100, 100, 100, 100,
                    // 300.
                    work[run_start - 1].y = work[run_start].y;
                } else {
                    reject(run_start, run_length);
                }
                run_length = 0;
            }
        }
        // A run that reaches the row end gives nothing to its left neighbour.
        if (run_length > 0) {
            if (long_enough(run_length)) {
                accept(run_start, run_length);
            } else {
                reject(run_start, run_length);
            }
        }
    }
}
