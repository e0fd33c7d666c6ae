#include "video/luma_repairs.h"

#include <cstring>

namespace {

// Pixels compared at once: most chunks come back from the filter untouched
// and are passed over after one comparison (memcmp is the fastest there is).
constexpr size_t kChunk = 64;

}  // namespace

int64_t SettleRepairs(const PixelYC* input, PixelYC* output, size_t pixels, bool keep_footroom,
                      bool lifts_are_repairs) {
    int64_t repairs = 0;
    for (size_t first = 0; first < pixels; first += kChunk) {
        const size_t end = first + kChunk <= pixels ? first + kChunk : pixels;
        if (std::memcmp(input + first, output + first, (end - first) * sizeof(PixelYC)) == 0) continue;
        for (size_t i = first; i < end; ++i) {
            if (keep_footroom && IsFootroomLift(input[i], output[i])) output[i].y = input[i].y;
            repairs += IsRepair(input[i], output[i], lifts_are_repairs);
        }
    }
    return repairs;
}
