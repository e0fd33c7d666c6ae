#pragma once

#include <cstdint>
#include <vector>

#include "host/pixel_yc.h"

// Three consecutive frames of a panning, textured picture in the host's
// luma range (0 ... 4096), the middle one with dropout streaks: what the
// filter meets on a real tape, made up so that the benchmark needs no files.
struct SyntheticClip {
    int32_t width;
    int32_t height;
    std::vector<PixelYC> frames[3];  // previous, current, next; row stride = width
};

struct ClipLook {
    int32_t streaks = 300;  // one-line dropouts of 8 to 60 pixels in the middle frame
    bool combed = false;    // the middle frame's two fields differ in brightness (interlace)
};

SyntheticClip MakeSyntheticClip(int32_t width, int32_t height, const ClipLook& look);
