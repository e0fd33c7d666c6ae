/*
 * Makes test frames in three passes: a banded picture with a vertical ramp, then streaks added to
 * its luma, then a few single negative samples. One generator runs through the whole clip, so
 * adding or reordering a draw changes everything drawn after it.
 */
#include "plugin/tests/clip.h"

#include <utility>

namespace {

// Deterministic pseudo-random numbers, so that every run sees the same clip.
struct Lcg {
    uint32_t state;
    int32_t Below(int32_t bound) {
        // Unsigned arithmetic wraps, so overflow is well defined; the shift drops the low bits,
        // which repeat soonest in such a generator.
        state = state * 1664525u + 1013904223u;
        return static_cast<int32_t>((state >> 8) % static_cast<uint32_t>(bound));
    }
};

}  // namespace

Clip MakeDropoutClip(int32_t frame_count, bool combed, bool moving) {
    Clip clip;
    Lcg random{combed ? 7u : 3u};
    for (int32_t f = 0; f < frame_count; ++f) {
        TestImage image = FlatImage(40, 30, PixelYC{});
        for (int32_t r = 0; r < image.height; ++r) {
            for (int32_t c = 0; c < image.width; ++c) {
                const int32_t band = ((c + (moving ? 2 * f : 0)) / 8) % 2 == 0 ? 1200 : 2400;
                const int32_t field = combed && r % 2 == 1 ? 700 : 0;
                image.at(r, c) = PixelYC{static_cast<int16_t>(band + 3 * r + field),
                                   static_cast<int16_t>(c - 20), static_cast<int16_t>(r - 15)};
            }
        }
        for (int32_t streak = 0; streak < 12; ++streak) {
            // Keeps streaks off the first and last rows, so each has a row above and below.
            const int32_t row = 1 + random.Below(image.height - 2);
            const int32_t length = 2 + random.Below(12);
            // Most streaks open at a band edge, where the luma steps.
            const int32_t start = random.Below(3) == 0 ? random.Below(image.width)
                                                        : 8 * (1 + random.Below(4));
            const int32_t lift = (random.Below(4) == 0 ? -1 : 1) * (300 + random.Below(1200));
            for (int32_t c = start; c < start + length && c < image.width; ++c) {
                // Overlapping streaks add up; even twelve lifts of 1499 stay within int16_t.
                image.at(row, c).y = static_cast<int16_t>(image.at(row, c).y + lift);
            }
        }
        for (int32_t k = 0; k < 3; ++k) {
            // Set after the streaks, so no lift can change the value.
            image.at(random.Below(image.height), random.Below(image.width)).y = -40;
        }
        clip.frames.push_back(std::move(image));
    }
    return clip;
}
