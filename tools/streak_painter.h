#pragma once

#include <cstdint>
#include <vector>

// How the synthetic dropouts of every frame are chosen.
struct StreakOptions {
    uint64_t seed = 1;
    int count = 40;          // streaks per frame
    int min_length = 4;      // pixels
    int max_length = 60;
    double weak_share = 0.25;  // share of faint streaks (offset of 8 to 32 levels)
};

// One streak: a single row, `length` pixels from `column` on.
struct Streak {
    int row = 0;
    int column = 0;
    int length = 0;
};

// A luma plane of `width` x `height` samples of `bit_depth` bits, rows packed.
struct LumaPlane {
    uint8_t* samples;
    int width;
    int height;
    int bit_depth;
};

// Picks where the streaks of frame `frame_index` go: one line high, lengths
// from min_length to max_length (at most the width), and at least two clear
// rows and one clear column between any two, so that no two merge into a
// taller or longer blob. The same seed and frame give the same streaks.
std::vector<Streak> PlaceStreaks(int width, int height, int64_t frame_index,
                                 const StreakOptions& options);

// Draws the streaks of frame `frame_index` into `plane` and sets `mask` (one
// byte per luma sample) to 255 at every sample it changed, 0 elsewhere. Most
// streaks are near white or near black, whichever stands out more from the
// picture under them; the weak share are faint offsets from the picture.
void DrawStreaks(LumaPlane plane, std::vector<uint8_t>& mask, int64_t frame_index,
                 const StreakOptions& options);
