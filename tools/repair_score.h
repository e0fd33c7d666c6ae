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
    int64_t clean_lifted = 0;           // clean pixels below black that came out black
    int64_t clean_lit = 0;              // clean pixels above black (the text of a credits clip)
    int64_t clean_lit_changed = 0;      // ... of them, those that differ at all
    double squared_error_streaks = 0;
    double squared_error_clean = 0;
};

// How to read one frame's luma: `bit_depth` bits a sample; `tolerance` is on
// the 8-bit scale and scales with the depth; `black` is the sample value of
// black (16 on the 8-bit scale in limited range, 0 in full range).
struct LumaScale {
    int bit_depth = 8;
    int tolerance = 8;
    int black = 16;
};

// Adds one frame: `pixels` luma samples in `clean` and `result`, one mask
// byte per sample (non-zero = streak).
void TallyFrame(RepairTally& tally, const uint8_t* clean, const uint8_t* mask, const uint8_t* result,
                size_t pixels, const LumaScale& scale);

// Peak signal to noise ratio in dB for a mean squared error; infinite at 0.
double Psnr(double squared_error, int64_t pixels, int bit_depth);
