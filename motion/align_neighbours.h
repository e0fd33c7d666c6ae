#pragma once

#include <cstdint>
#include <vector>

#include "host/pixel_yc.h"
#include "motion/motion_field.h"
#include "motion/motion_search.h"

// What one caller keeps from frame to frame so that aligning a frame's
// neighbours allocates nothing once the first frame has sized it. It carries
// no result from one frame to the next: every frame's vectors come from its
// own three pictures, so the output never depends on the order in which
// frames are filtered.
struct NeighbourSearch {
    LumaPyramid pyramid;
    std::vector<MotionField> coarse_fields;
    MotionField field;
    LazyLevels lazy;  // the finest levels left to be found when read
};
struct MotionScratch {
    LumaPyramid current;
    NeighbourSearch neighbours[2];  // previous, next: searched at the same time
};

// One picture: `width` × `height` pixels, rows `stride` pixels apart (a
// field of a frame is every other row of it).
struct PictureView {
    const PixelYC* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
};

// The neighbour pictures to hand the filter for `current`: `previous` and
// `next` each moved onto `current` by block motion estimation and
// compensation, written to `out_previous` and `out_next` (in the layout of
// the pictures, `stride` apart), or handed on as they are where no block of
// them moves (the same picture, without the copy). The two are aligned on
// two threads at once, which shortens a frame call when the cores are not
// all busy; the result does not depend on it. A neighbour that is the
// current picture itself (at the ends of a clip) is handed on as it is, and
// so is the second of two neighbours that are one picture. Pyramids that the
// caller built already (with the same `settings`) may be given in `built`;
// the others are built here.
struct AlignedNeighbours {
    const PixelYC* previous = nullptr;
    const PixelYC* next = nullptr;
};
struct BuiltPyramids {
    const LumaPyramid* previous = nullptr;
    const LumaPyramid* current = nullptr;
    const LumaPyramid* next = nullptr;
};
// The block motion that moves `previous` and `next` onto `current`, found
// as AlignNeighbours finds it (on two threads at once, pyramids from `built`
// or built here), but without moving any picture: null for a neighbour
// handed on as it is (the current picture itself, or nothing moves), and for
// `next` the field of `previous` when the two are one picture. The fields
// live in `scratch` until its next use. With `finest_when_read`, both are
// searched on this thread (there is little left to search), and each
// field's finest levels are left to its `..._finest` (FindLazyVector), to be
// found block by block on the thread that reads the field, while `scratch`
// and the pyramids live; a field is then given even where nothing moves
// (which reads the same pixels as the picture as it is).
struct NeighbourMotion {
    const MotionField* previous = nullptr;
    const MotionField* next = nullptr;
    const LazyLevel* previous_finest = nullptr;  // with finest_when_read
    const LazyLevel* next_finest = nullptr;
};
NeighbourMotion EstimateNeighbourMotion(const PixelYC* previous, const PictureView& current, const PixelYC* next,
                                        const MotionSettings& settings, MotionScratch* scratch,
                                        const BuiltPyramids& built = {}, bool finest_when_read = false);

AlignedNeighbours AlignNeighbours(const PixelYC* previous, const PictureView& current, const PixelYC* next,
                                  const MotionSettings& settings, MotionScratch* scratch, PixelYC* out_previous,
                                  PixelYC* out_next, const BuiltPyramids& built = {});

// Aligns one neighbour picture (of current's geometry) to `current`, always
// into `out`.
void AlignNeighbour(const PixelYC* neighbour, const PictureView& current, const MotionSettings& settings,
                    MotionScratch* scratch, PixelYC* out);
