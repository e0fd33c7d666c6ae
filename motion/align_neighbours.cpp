#include "motion/align_neighbours.h"

#include <thread>

#include "motion/compensate.h"

namespace {

// `built`, or else the pyramid of `picture` (of current's geometry) built into `scratch`.
const LumaPyramid& PyramidOf(const PixelYC* picture, const PictureView& current, const LumaPyramid* built,
                             const MotionSettings& settings, LumaPyramid* scratch) {
    if (built != nullptr) return *built;
    BuildLumaPyramid(picture, current.width, current.height, current.stride, settings, scratch);
    return *scratch;
}

bool NothingMoves(const MotionField& field) {
    for (const MotionVector& v : field.vectors) {
        if (v != MotionVector{}) return false;
    }
    return true;
}

// The neighbour moved onto the current picture: `out`, or the neighbour
// itself when no block moves (and `copy_always` is false), which is the same
// picture without the copy.
const PixelYC* AlignToCurrent(const PixelYC* neighbour, const LumaPyramid* built, const PictureView& current,
                              const LumaPyramid& current_pyramid, const MotionSettings& settings,
                              NeighbourSearch* search, PixelYC* out, bool copy_always = false) {
    const LumaPyramid& pyramid = PyramidOf(neighbour, current, built, settings, &search->pyramid);
    EstimateMotion(current_pyramid, pyramid, settings, &search->coarse_fields, &search->field);
    if (!copy_always && NothingMoves(search->field)) return neighbour;
    CompensateMotion(neighbour, current.width, current.height, current.stride, search->field, out);
    return out;
}

}  // namespace

AlignedNeighbours AlignNeighbours(const PixelYC* previous, const PictureView& current, const PixelYC* next,
                                  const MotionSettings& settings, MotionScratch* scratch, PixelYC* out_previous,
                                  PixelYC* out_next, const BuiltPyramids& built) {
    AlignedNeighbours aligned{previous, next};
    const bool align_previous = previous != current.pixels;
    const bool align_next = next != current.pixels && next != previous;
    if (current.width <= 0 || current.height <= 0 || (!align_previous && !align_next)) return aligned;
    const LumaPyramid& current_pyramid = PyramidOf(current.pixels, current, built.current, settings, &scratch->current);
    auto align_next_picture = [&] {
        aligned.next = AlignToCurrent(next, built.next, current, current_pyramid, settings, &scratch->neighbours[1],
                                      out_next);
    };
    std::thread next_thread;
    if (align_next && align_previous) next_thread = std::thread(align_next_picture);
    if (align_previous) {
        aligned.previous = AlignToCurrent(previous, built.previous, current, current_pyramid, settings,
                                          &scratch->neighbours[0], out_previous);
    }
    if (next_thread.joinable()) {
        next_thread.join();
    } else if (align_next) {
        align_next_picture();
    }
    if (next == previous) aligned.next = aligned.previous;
    return aligned;
}

void AlignNeighbour(const PixelYC* neighbour, const PictureView& current, const MotionSettings& settings,
                    MotionScratch* scratch, PixelYC* out) {
    if (current.width <= 0 || current.height <= 0) return;
    const LumaPyramid& current_pyramid = PyramidOf(current.pixels, current, nullptr, settings, &scratch->current);
    AlignToCurrent(neighbour, nullptr, current, current_pyramid, settings, &scratch->neighbours[0], out, true);
}
