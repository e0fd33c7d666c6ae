#include "video/luma_repairs.h"

#include <cstring>

namespace {

// Pixels compared at once: most chunks come back from the filter untouched
// and are passed over after one comparison of whole words.
constexpr size_t kChunk = 16;

bool SameChunk(const PixelYC* a, const PixelYC* b) {
    constexpr size_t kWords = kChunk * sizeof(PixelYC) / sizeof(uint64_t);
    uint64_t difference = 0;
    for (size_t i = 0; i < kWords; ++i) {
        uint64_t x;
        uint64_t y;
        std::memcpy(&x, reinterpret_cast<const uint8_t*>(a) + i * sizeof x, sizeof x);
        std::memcpy(&y, reinterpret_cast<const uint8_t*>(b) + i * sizeof y, sizeof y);
        difference |= x ^ y;
    }
    return difference == 0;
}

}  // namespace

int64_t SettleRepairs(const PixelYC* input, PixelYC* output, size_t pixels, bool keep_footroom,
                      bool lifts_are_repairs) {
    int64_t repairs = 0;
    for (size_t first = 0; first < pixels; first += kChunk) {
        const size_t end = first + kChunk <= pixels ? first + kChunk : pixels;
        if (end - first == kChunk && SameChunk(input + first, output + first)) continue;
        for (size_t i = first; i < end; ++i) {
            if (keep_footroom && IsFootroomLift(input[i], output[i])) output[i].y = input[i].y;
            repairs += IsRepair(input[i], output[i], lifts_are_repairs);
        }
    }
    return repairs;
}
