/*
 * Fills three frames with sums of sine waves plus noise, then damages the middle one: first the
 * optional comb offset, then streaks that overwrite luma. The noise and the streaks draw from one
 * generator with a fixed seed, so equal arguments give an equal clip, and adding or moving a draw
 * changes what follows it.
 */
#include "bench/synthetic_clip.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// The waves swing at most 1250 around 2048, so with noise of up to 40 luma stays within 758 to
// 3338 and the clamp does not flatten the picture.
int16_t Texture(double x, double y, int32_t noise) {
    const double v = 2048 + 600 * std::sin(x * 0.07 + y * 0.05) +
                     400 * std::sin(x * 0.013 - y * 0.031) +
                     250 * std::sin(x * 0.21) * std::sin(y * 0.17);
    return static_cast<int16_t>(std::clamp(v + noise, 0.0, 4096.0));
}

}  // namespace

SyntheticClip MakeSyntheticClip(int32_t width, int32_t height, const ClipLook& look) {
    SyntheticClip clip{width, height, {}};
    std::mt19937 random(2026);
    std::uniform_int_distribution<int32_t> noise(-40, 40);
    for (int t = 0; t < 3; ++t) {
        auto& frame = clip.frames[t];
        frame.resize(static_cast<size_t>(width) * height);
        // The camera pans 4 pixels right and 1 down per frame.
        for (int32_t r = 0; r < height; ++r) {
            for (int32_t x = 0; x < width; ++x) {
                const double u = x + 4.0 * t;
                const double v = r + 1.0 * t;
                // The braces fix the order of the three noise draws, which plain function
                // arguments would not.
                frame[static_cast<size_t>(r) * width + x] =
                    PixelYC{Texture(u, v, noise(random)),
                            static_cast<int16_t>(300 * std::sin(u * 0.02) + noise(random)),
                            static_cast<int16_t>(300 * std::cos(v * 0.015) + noise(random))};
            }
        }
    }

    auto& middle = clip.frames[1];
    if (look.combed) {
        // The lower half moves fast enough that its fields differ.
        for (int32_t r = height / 2 + 1; r < height; r += 2) {
            for (int32_t x = 0; x < width; ++x) {
                auto& y = middle[static_cast<size_t>(r) * width + x].y;
                y = static_cast<int16_t>(std::min(y + 450, 4096));
            }
        }
    }
    // Four rows at the top and bottom stay free of streaks; the range needs a height of at least
    // 9.
    std::uniform_int_distribution<int32_t> row(4, height - 5);
    std::uniform_int_distribution<int32_t> length(8, 60);
    std::uniform_int_distribution<int32_t> bright(0, 1);
    for (int32_t s = 0; s < look.streaks; ++s) {
        const int32_t r = row(random);
        const int32_t n = std::min(length(random), width);
        // `n` is capped at the width, so the range cannot turn negative: width 40 and length 60
        // give n = 40, start 0.
        const int32_t start = std::uniform_int_distribution<int32_t>(0, width - n)(random);
        const int16_t luma = bright(random) ? 3900 : 150;
        for (int32_t x = start; x < start + n; ++x) {
            middle[static_cast<size_t>(r) * width + x].y =
                static_cast<int16_t>(luma + noise(random));
        }
    }
    return clip;
}
