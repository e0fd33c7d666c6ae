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
                                    // (where the finest levels are not left to be found when read)
};

// A picture's luma at full size and halved down to the coarsest level, with
// margins wide enough for every vector the search can reach there, but
// narrower at the finest levels (found when read), where the search gathers
// a block that reaches past the margin.
struct LumaPyramid {
    std::vector<LumaPlane> levels;  // levels[0] full size
    SampleArena* arena = nullptr;   // where the planes built next take their samples (null: the heap)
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

// Levels of a search left to be done block by block, each block when its
// vector is first wanted: the filter compares only a few percent of the
// neighbour's pixels, so most blocks of the full-resolution level (three
// quarters of the search's work) are never wanted, nor most of the blocks of
// the level above that their vectors start from. A block's vector depends
// only on the coarser level's field and the two planes, so it comes out the
// same whenever it is found. Lives while the pyramids and the fields it
// names do.
struct LazyLevel {
    const LumaPlane* current = nullptr;
    const LumaPlane* neighbour = nullptr;
    const MotionField* coarser = nullptr;    // null: every block searched in full
    const LazyLevel* coarser_lazy = nullptr;  // the coarser level's, when it too is found when read
    int32_t reach = 0;
    MotionSettings settings;
    MotionField* field = nullptr;  // its vectors kVectorNotFound until found
};
// The finest levels found when read: levels[0] the full-resolution one, and
// levels[1] the one above it where the pyramid has it (the coarser ones cost
// little and are searched whole).
inline constexpr int32_t kLevelsFoundWhenRead = 2;
struct LazyLevels {
    LazyLevel levels[kLevelsFoundWhenRead];
};

// Block vectors that align `neighbour` to `current` (both pyramids of
// pictures of one size): a full search at the coarsest level, then at every
// finer level the best of the vectors the coarser level found for the block
// and its neighbours (and no motion), refined a pixel at a time. Depends on
// the two pictures alone. `scratch` holds the coarser levels' fields. With
// `lazy`, the finest levels (kLevelsFoundWhenRead of them, or all the
// pyramid has) are left to FindLazyVector: their fields are sized with every
// vector kVectorNotFound, and `lazy` set to find them, lazy->levels[0]
// those of `field`.
void EstimateMotion(const LumaPyramid& current, const LumaPyramid& neighbour, const MotionSettings& settings,
                    std::vector<MotionField>* scratch, MotionField* field, LazyLevels* lazy = nullptr);

// Finds the vector of the block at (column, row) of the level that
// `lazy_level` (a LazyLevel) leaves, into its field (and the coarser
// level's vectors it starts from, where they too are left): what
// EstimateMotion without `lazy` gives there. Made to be a BlockShifts'
// find function.
void FindLazyVector(const void* lazy_level, int32_t column, int32_t row);

// Every vector of `lazy`'s field not found yet, found.
void FindEveryLazyVector(const LazyLevel& lazy);
