#include "video/luma_repairs.h"

void RestoreFootroom(const PixelYC* input, PixelYC* output, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i) {
        if (IsFootroomLift(input[i], output[i])) output[i].y = input[i].y;
    }
}

int64_t CountRepairs(const PixelYC* input, const PixelYC* output, size_t pixels, bool lifts_are_repairs) {
    int64_t repairs = 0;
    for (size_t i = 0; i < pixels; ++i) repairs += IsRepair(input[i], output[i], lifts_are_repairs);
    return repairs;
}
