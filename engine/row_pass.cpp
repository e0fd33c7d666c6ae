#include <algorithm>
#include <cstdlib>

#include "engine/engine.h"
#include "engine/image.h"
#include "engine/row_marks.h"
#include "engine/simd/pixel_groups.h"

namespace {

// The first column from `x` on whose stored luma is negative, or width.
int32_t NextMark(const PixelYC* row, int32_t x, int32_t width) {
#if defined(ROKINA_PIXEL_GROUPS)
    using namespace pixel_groups;
    // The lane bits of the three parts side by side: bit 6i + 1 is the sign of pixel i's luma.
    constexpr uint64_t kLumaSignBytes = 0x0820'8208'2082ull;
    for (; x + kGroupPixels <= width; x += kGroupPixels) {
        const PixelGroup group = LoadGroup(row + x);
        uint64_t bytes = 0;
        for (int i = 0; i < 3; ++i) {
            bytes |= static_cast<uint64_t>(LaneBits(group.part[i])) << (16 * i);
        }
        bytes &= kLumaSignBytes;
        if (bytes != 0) return x + __builtin_ctzll(bytes) / 6;
    }
#endif
    for (; x < width; ++x) {
        if (row[x].y < 0) return x;
    }
    return width;
}

}  // namespace

// Only marks start or end anything, so the sweep jumps from one mark to the
// next; the run state of the row pass is then the stretch of marks at hand.
void ResolveRowMarks(const FilterTable* table, PixelYC* work, const PixelYC* source, int32_t width,
                     int32_t marks_from, int32_t marks_to, int32_t spike_level,
                     const ChangedRows& changed, int32_t row, bool clamp_source) {
    const int16_t floor = clamp_source ? 0 : INT16_MIN;
    auto reject = [&](int32_t from, int32_t to) {
        for (int32_t i = from; i < to; ++i) work[i].y = std::max(source[i].y, floor);
    };
    auto accept = [&](int32_t from, int32_t to) {
        for (int32_t i = from; i < to; ++i) work[i].y = static_cast<int16_t>(-work[i].y);
    };

    int32_t x = NextMark(work, marks_from, marks_to);
    while (x < marks_to) {
        const int32_t proposed = -work[x].y;
        if (x == 0 || std::abs(proposed - work[x - 1].y) <= spike_level) {
            reject(x, x + 1);
            x = NextMark(work, x + 1, marks_to);
            continue;
        }
        const int32_t start = x;
        int32_t end = x + 1;
        while (end < width && work[end].y < 0) ++end;
        const bool long_enough = end - start >= table->track[kTrackMinRun];
        if (long_enough) {
            accept(start, end);
            // With the pixel before the run, which takes the run's first luma.
            changed.MarkColumns(row, start - 1, end);
        } else {
            reject(start, end);
        }
        // A run that reaches the row end gives nothing to its left neighbour.
        if (end == width) break;
        if (long_enough) work[start - 1].y = work[start].y;
        x = NextMark(work, end + 1, marks_to);
    }
}

void RowPass(const FilterTable* table, FrameProcInfo* info, int line_step,
             const Thresholds& thresholds) {
    for (int32_t k = line_step; k < info->height - line_step; ++k) {
        ResolveRowMarks(table, ImageRow(info->temp_image, info->max_width, k),
                        ImageRow(info->edit_image, info->max_width, k), info->width, 0,
                        info->width, thresholds.spike_level);
    }
}
