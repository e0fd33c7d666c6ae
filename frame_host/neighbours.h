#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "frame_host/filter_host.h"
#include "frame_host/frame_pictures.h"
#include "motion/align_neighbours.h"

// What a caller keeps for its frame calls, one per thread at a time: the
// motion search's buffers and, for a filter that needs moved copies of the
// neighbour frames, the two copies (both fields of a frame share them, each
// in its own rows). Sized by the first frame that aligns; nothing in it
// carries over from one frame to the next.
struct NeighbourScratch {
    MotionScratch motion;
    std::unique_ptr<PixelYC[]> aligned[2];
    size_t aligned_pixels = 0;
    // A neighbour converted with the other kind of chroma rows than the
    // frame call's, copied with the call's (taken only when one comes).
    std::unique_ptr<PixelYC[]> relaid[2];
    size_t relaid_pixels = 0;
    // The frame call's marks of the rows and 16-pixel chunks it changed
    // (RepairFrame clears them for each frame).
    std::vector<uint8_t> changed_rows;
    std::vector<uint8_t> changed_chunks;
};

// The neighbour pictures a frame call gets for one picture of the frame: the
// whole frame (`first_pixel` 0, `stride` the width), or a field, whose rows
// start `first_pixel` pixels into each frame picture and lie `stride` (two
// frame rows) apart, `rows` of them. With `motion` (and `scratch`), the
// previous and the next picture are moved onto the current one block by
// block, so that the filter compares each pixel with the same detail in the
// neighbour frames even where the picture moves: with `shifts_read`, the
// filter reads them through the block shifts that the result names (which
// live in `scratch` until its next use), else they are moved into copies in
// `scratch`. This is the one place that chooses what the filter compares a
// picture with.
FrameNeighbours ChooseNeighbours(const FramePictures& pictures, size_t first_pixel, int32_t stride, int32_t rows,
                                 const MotionSettings* motion, NeighbourScratch* scratch, bool shifts_read);
