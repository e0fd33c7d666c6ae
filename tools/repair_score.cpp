/*
 * Adds up how far a result's luma is from the clean luma, apart for masked and unmasked pixels,
 * and turns such sums into decibels. TallyFrame only ever adds, so one tally passed in for frame
 * after frame holds the totals of the clip. Psnr can then be given the sums of either group or of
 * both.
 */
#include "tools/repair_score.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "tools/luma_samples.h"

void TallyFrame(RepairTally& tally, const uint8_t* clean, const uint8_t* mask, const uint8_t* result,
                size_t pixels, const LumaScale& scale) {
    const int bit_depth = scale.bit_depth;
    // Tolerance 8 becomes 32 at 10 bits. The depth must be at least 8, since a negative shift is
    // undefined.
    const int scaled_tolerance = scale.tolerance << (bit_depth - 8);
    for (size_t i = 0; i < pixels; ++i) {
        const int clean_value = ReadSample(clean, i, bit_depth);
        const int result_value = ReadSample(result, i, bit_depth);
        const int error = result_value - clean_value;
        // Widened before multiplying: at 16 bits 65535 squared does not fit an int.
        const double squared = static_cast<double>(error) * error;
        const bool repaired = std::abs(error) <= scaled_tolerance;
        if (mask[i] != 0) {
            ++tally.streak_pixels;
            tally.streak_repaired += repaired;
            tally.squared_error_streaks += squared;
        } else {
            ++tally.clean_pixels;
            tally.clean_changed += error != 0;
            tally.clean_damaged += !repaired;
            // Only an exact landing on black counts: with black at 16, 10 to 16 is lifted, 10 to
            // 15 is not.
            tally.clean_lifted += clean_value < scale.black && result_value == scale.black;
            tally.clean_lit += clean_value > scale.black;
            tally.clean_lit_changed += clean_value > scale.black && error != 0;
            tally.squared_error_clean += squared;
        }
    }
    ++tally.frames;
}

double Psnr(double squared_error, int64_t pixels, int bit_depth) {
    // Catches both zeros before they reach the division or the logarithm.
    if (squared_error == 0 || pixels == 0) return std::numeric_limits<double>::infinity();
    const double peak = (1 << bit_depth) - 1;
    // The squared error is a sum, and multiplying by the pixel count makes it a mean. A mean of 1
    // at 8 bits gives about 48.13 dB.
    return 10 * std::log10(peak * peak * static_cast<double>(pixels) / squared_error);
}
