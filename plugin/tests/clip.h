#pragma once

#include <cstdint>
#include <vector>

#include "tests/test_image.h"

// A clip as the test host holds it: frames of one geometry, each inside a
// larger buffer of sentinel pixels.
struct Clip {
    std::vector<TestImage> frames;
    int32_t saving = 0;  // what the host's is_saving answers
};

// A still picture of vertical bands with tape dropouts: bright and dark
// horizontal streaks of several lengths that differ from frame to frame, a few
// negative lumas, and, when `combed`, every odd line raised the way two
// fields of a moving picture interleave. With `moving` the bands move two
// pixels to the right from frame to frame.
Clip MakeDropoutClip(int32_t frame_count, bool combed, bool moving = false);
