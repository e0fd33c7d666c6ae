#pragma once

#include <cstdint>
#include <vector>

#include "host/pixel_yc.h"
#include "motion/luma_plane.h"
#include "motion/motion_field.h"

// How the search matches blocks. The defaults are the measured choice
// (docs/quality.md, "Moving detail").
struct MotionSettings {
    int32_t block = 16;            // block side in pixels, at every level of the pyramid
    int32_t top_range = 8;         // full search of ±top_range at the coarsest level
    int32_t coarsest_width = 128;  // halve the picture until it is at most this wide
    bool despike = true;           // search on luma with one-line spikes taken out
    int32_t zero_bias = 1;         // a moved block must beat the unmoved one by this much a pixel (8-bit levels)
    bool next_on_own_thread = true; // align the next neighbour on a thread of its own beside the previous one
};

// A picture's luma at full size and halved down to the coarsest level, with
// margins wide enough for every vector the search can reach there.
struct LumaPyramid {
    std::vector<LumaPlane> levels;  // levels[0] full size
};

// Number of halvings for a picture `width` wide.
int32_t PyramidLevels(int32_t width, const MotionSettings& settings);

// The largest displacement the search can reach at `level` of a pyramid of
// `levels` halvings (in that level's pixels).
int32_t ReachAtLevel(int32_t level, int32_t levels, const MotionSettings& settings);

void BuildLumaPyramid(const PixelYC* picture, int32_t width, int32_t height, int32_t stride,
                      const MotionSettings& settings, LumaPyramid* pyramid);
void BuildLumaPyramid(const LumaSource& source, int32_t width, int32_t height, const MotionSettings& settings,
                      LumaPyramid* pyramid);

// Block vectors that align `neighbour` to `current` (both pyramids of
// pictures of one size): a full search at the coarsest level, then at every
// finer level the best of the vectors the coarser level found for the block
// and its neighbours (and no motion), refined a pixel at a time. Depends on
// the two pictures alone. `scratch` holds the coarser levels' fields.
void EstimateMotion(const LumaPyramid& current, const LumaPyramid& neighbour, const MotionSettings& settings,
                    std::vector<MotionField>* scratch, MotionField* field);
