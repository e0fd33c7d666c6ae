#pragma once

#include <cstdint>
#include <vector>

#include "host/pixel_yc.h"

// A clip as the test host holds it: every frame a max_width x max_height
// image, of which the first width x height pixels are the picture.
struct Clip {
    int32_t width = 0;
    int32_t height = 0;
    int32_t max_width = 0;
    int32_t max_height = 0;
    std::vector<std::vector<PixelYC>> frames;
    int32_t saving = 0;  // what the host's is_saving answers
};

// A still picture of vertical bands with tape dropouts: bright and dark
// horizontal streaks of several lengths that differ from frame to frame, a few
// negative lumas, and, when `combed`, every odd line raised the way two
// fields of a moving picture interleave.
Clip MakeDropoutClip(int32_t frame_count, bool combed);
