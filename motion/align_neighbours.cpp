#include "motion/align_neighbours.h"

#include "motion/compensate.h"

namespace {

void AlignToBuiltCurrent(const PixelYC* neighbour, const PictureView& current, const MotionSettings& settings,
                         MotionScratch* scratch, PixelYC* out) {
    BuildLumaPyramid(neighbour, current.width, current.height, current.stride, settings, &scratch->neighbour);
    EstimateMotion(scratch->current, scratch->neighbour, settings, &scratch->coarse_fields, &scratch->field);
    CompensateMotion(neighbour, current.width, current.height, current.stride, scratch->field, out);
}

}  // namespace

AlignedNeighbours AlignNeighbours(const PixelYC* previous, const PictureView& current, const PixelYC* next,
                                  const MotionSettings& settings, MotionScratch* scratch, PixelYC* out_previous,
                                  PixelYC* out_next) {
    AlignedNeighbours aligned{previous, next};
    const bool align_previous = previous != current.pixels;
    const bool align_next = next != current.pixels && next != previous;
    if (current.width <= 0 || current.height <= 0 || (!align_previous && !align_next)) return aligned;
    BuildLumaPyramid(current.pixels, current.width, current.height, current.stride, settings, &scratch->current);
    if (align_previous) {
        AlignToBuiltCurrent(previous, current, settings, scratch, out_previous);
        aligned.previous = out_previous;
    }
    if (align_next) {
        AlignToBuiltCurrent(next, current, settings, scratch, out_next);
        aligned.next = out_next;
    } else if (next == previous) {
        aligned.next = aligned.previous;
    }
    return aligned;
}

void AlignNeighbour(const PixelYC* neighbour, const PictureView& current, const MotionSettings& settings,
                    MotionScratch* scratch, PixelYC* out) {
    if (current.width <= 0 || current.height <= 0) return;
    BuildLumaPyramid(current.pixels, current.width, current.height, current.stride, settings, &scratch->current);
    AlignToBuiltCurrent(neighbour, current, settings, scratch, out);
}
