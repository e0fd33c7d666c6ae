#pragma once

#include <cstddef>
#include <cstdint>

// Running totals that compare a filtered clip's luma with the clean clip,
// split by the streak mask.
struct RepairTally {
    int64_t frames = 0;
    int64_t streak_pixels = 0;
    int64_t streak_repaired = 0;        // streak pixels within the tolerance of clean
    int64_t clean_pixels = 0;
    int64_t clean_changed = 0;          // clean pixels that differ at all
    int64_t clean_damaged = 0;          // clean pixels off by more than the tolerance
    double squared_error_streaks = 0;
    double squared_error_clean = 0;
};

// One frame's luma: `pixels` samples of `bit_depth` bits each in `clean` and
// `result`, one mask byte per sample (non-zero = streak). `tolerance` is on
// the 8-bit scale and scales with the depth.
void TallyFrame(RepairTally& tally, const uint8_t* clean, const uint8_t* mask, const uint8_t* result,
                size_t pixels, int bit_depth, int tolerance);

// Peak signal to noise ratio in dB for a mean squared error; infinite at 0.
double Psnr(double squared_error, int64_t pixels, int bit_depth);
