/*
 * Chooses where synthetic dropouts go in a frame and paints them into its luma, marking the
 * painted samples in a mask. DrawStreaks gets the positions from PlaceStreaks, then takes the
 * streaks one by one: it averages the picture under the streak, picks a level that stands apart
 * from that average and writes the samples. Nothing is kept between calls, so the options, the
 * frame index and the picture settle the result.
 */
#include "tools/streak_painter.h"

#include <algorithm>
#include <cstdlib>

#include "tools/seeded_random.h"
#include "tools/luma_samples.h"

namespace {

// Levels on the 8-bit scale; other depths scale them.
constexpr int kWhiteLow = 215;
constexpr int kWhiteHigh = 250;
constexpr int kBlackLow = 8;
constexpr int kBlackHigh = 32;
constexpr int kWeakLow = 8;
constexpr int kWeakHigh = 32;
constexpr int kJitter = 2;
constexpr int kRowGap = 2;       // rows between streaks that share columns
constexpr int kAttemptsPerStreak = 20;

// Separate generators for placement and drawing, both fixed by seed and frame.
SeededRandom FrameRandom(const StreakOptions& options, int64_t frame_index, uint64_t purpose) {
    // Placement and drawing pass different purpose values, so drawing can use more or fewer random
    // numbers without moving a streak.
    SeededRandom mix(options.seed ^ (static_cast<uint64_t>(frame_index) * 0xd1b54a32d192ed03ULL) ^ purpose);
    return SeededRandom(mix.Next());
}

bool Collides(const Streak& a, const Streak& b) {
    // Columns that merely touch also collide: a streak at column 10 of length 5 covers 10 to 14,
    // so on a nearby row another may start at 16 but not at 15. Rows 10 and 13 are far enough
    // apart.
    return std::abs(a.row - b.row) <= kRowGap && a.column <= b.column + b.length &&
           b.column <= a.column + a.length;
}

}  // namespace

std::vector<Streak> PlaceStreaks(int width, int height, int64_t frame_index,
                                 const StreakOptions& options) {
    std::vector<Streak> streaks;
    // Between needs lo <= hi, which an empty plane would break.
    if (width <= 0 || height <= 0 || options.count <= 0) return streaks;
    SeededRandom random = FrameRandom(options, frame_index, 0x5ca1ab1eULL);
    const int max_length = std::min(options.max_length, width);
    const int min_length = std::min(options.min_length, max_length);
    // Random placement can run out of room, so the tries are capped: 40 streaks get 800 tries, and
    // a crowded frame ends up with fewer streaks.
    const long attempts = static_cast<long>(options.count) * kAttemptsPerStreak;
    for (long attempt = 0; attempt < attempts && static_cast<int>(streaks.size()) < options.count;
         ++attempt) {
        Streak candidate;
        candidate.length = random.Between(min_length, max_length);
        candidate.row = random.Between(0, height - 1);
        candidate.column = random.Between(0, width - candidate.length);
        const bool free = std::none_of(streaks.begin(), streaks.end(),
                                       [&](const Streak& s) { return Collides(s, candidate); });
        if (free) streaks.push_back(candidate);
    }
    return streaks;
}

void DrawStreaks(LumaPlane plane, std::vector<uint8_t>& mask, int64_t frame_index,
                 const StreakOptions& options) {
    const size_t samples = static_cast<size_t>(plane.width) * static_cast<size_t>(plane.height);
    mask.assign(samples, 0);
    // At 10 bits the scale is 4, so white falls between 860 and 1000 out of 1023.
    const int scale = 1 << (plane.bit_depth - 8);
    const int max_sample = (1 << plane.bit_depth) - 1;
    SeededRandom random = FrameRandom(options, frame_index, 0xd7a3ULL);
    for (const Streak& streak : PlaceStreaks(plane.width, plane.height, frame_index, options)) {
        const size_t start = static_cast<size_t>(streak.row) * static_cast<size_t>(plane.width) +
                             static_cast<size_t>(streak.column);
        long sum = 0;
        for (int i = 0; i < streak.length; ++i) sum += ReadSample(plane.samples, start + i, plane.bit_depth);
        const int mean = static_cast<int>(sum / streak.length);

        const bool weak = random.Fraction() < options.weak_share;
        bool bright = random.Between(0, 1) == 1;
        int level = 0;   // the streak's luma, or its offset when weak
        if (weak) {
            level = random.Between(kWeakLow, kWeakHigh) * scale;
            // Turns the offset round when it would leave the sample range: at 8 bits, a mean of
            // 240 plus 20 passes 255, so the streak is darkened instead.
            if (bright ? mean + level > max_sample : mean - level < 0) bright = !bright;
        } else {
            // White is at least 183 levels above black on the 8-bit scale, so when one lies within
            // 64 of the mean, the other is more than 119 away and switching to it helps.
            const int white = random.Between(kWhiteLow, kWhiteHigh) * scale;
            const int black = random.Between(kBlackLow, kBlackHigh) * scale;
            // Keep the chosen polarity unless the picture is already close to it.
            if (std::abs((bright ? white : black) - mean) < 64 * scale) bright = !bright;
            level = bright ? white : black;
        }
        for (int i = 0; i < streak.length; ++i) {
            const size_t at = start + static_cast<size_t>(i);
            const int old_value = ReadSample(plane.samples, at, plane.bit_depth);
            int value = weak ? old_value + (bright ? level : -level) : level;
            value += random.Between(-kJitter, kJitter) * scale;
            value = std::clamp(value, 0, max_sample);
            // Clamping or chance can land on the old value, but a marked sample must differ from
            // the input: 255 clamped to 255 becomes 254.
            if (value == old_value) value += (value < max_sample) ? 1 : -1;
            WriteSample(plane.samples, at, plane.bit_depth, value);
            mask[at] = 255;
        }
    }
}
