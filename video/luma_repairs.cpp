#include "video/luma_repairs.h"

#include <cstring>

namespace {

// Pixels compared at once: most chunks come back from the filter untouched
// and are passed over after one comparison (memcmp is the fastest there is).
constexpr size_t kChunk = 64;

}  // namespace

RepairCounts SettleRepairs(const PixelYC* input, PixelYC* output, size_t width, size_t rows, bool keep_footroom,
                           bool lifts_are_repairs) {
    RepairCounts counts;
    for (size_t row = 0; row < rows; ++row) {
        const PixelYC* const in = input + row * width;
        PixelYC* const out = output + row * width;
        int64_t run = 0;  // repaired samples just before the pixel at hand
        for (size_t first = 0; first < width; first += kChunk) {
            const size_t end = std::min(first + kChunk, width);
            if (std::memcmp(in + first, out + first, (end - first) * sizeof(PixelYC)) == 0) {
                if (run > 0) counts.AddStreak(run);
                run = 0;
                continue;
            }
            for (size_t i = first; i < end; ++i) {
                if (keep_footroom && IsFootroomLift(in[i], out[i])) out[i].y = in[i].y;
                if (IsRepair(in[i], out[i], lifts_are_repairs)) {
                    ++run;
                } else if (run > 0) {
                    counts.AddStreak(run);
                    run = 0;
                }
            }
        }
        if (run > 0) counts.AddStreak(run);
    }
    return counts;
}
