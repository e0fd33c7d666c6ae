/*
 * Finds how the pictures before and after the current one have moved against it, and can shift
 * them into place. EstimateNeighbourMotion searches over luma pyramids, the two neighbours in
 * parallel if the settings allow; AlignNeighbours and AlignNeighbour then compensate by the fields
 * found. Pyramids and fields live in the caller's MotionScratch, with one slot for each neighbour
 * so that the threads never write to the same one. Returned motion points into that scratch and
 * holds only until its next use.
 */
#include "motion/align_neighbours.h"

#include <exception>
#include <system_error>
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

// The field that moves `neighbour` onto the current picture, or null when no
// block moves; with `finest_when_read`, the field whose finest levels
// search->lazy finds.
const MotionField* MotionOnto(const PixelYC* neighbour, const LumaPyramid* built, const PictureView& current,
                              const LumaPyramid& current_pyramid, const MotionSettings& settings,
                              NeighbourSearch* search, bool finest_when_read = false) {
    const LumaPyramid& pyramid = PyramidOf(neighbour, current, built, settings, &search->pyramid);
    EstimateMotion(current_pyramid, pyramid, settings, &search->coarse_fields, &search->field,
                   finest_when_read ? &search->lazy : nullptr);
    // The finest levels have not been searched yet, so coarse vectors of zero would prove nothing;
    // the field is returned without that test.
    if (finest_when_read) return &search->field;
    return NothingMoves(search->field) ? nullptr : &search->field;
}

}  // namespace

NeighbourMotion EstimateNeighbourMotion(const PixelYC* previous, const PictureView& current, const PixelYC* next,
                                        const MotionSettings& settings, MotionScratch* scratch,
                                        const BuiltPyramids& built, bool finest_when_read) {
    NeighbourMotion motion;
    // Neighbours are compared by address. One that is the current picture itself needs no search,
    // and a `next` equal to `previous` shares its result instead of being searched twice.
    const bool align_previous = previous != current.pixels;
    const bool align_next = next != current.pixels && next != previous;
    if (current.width <= 0 || current.height <= 0 || (!align_previous && !align_next)) return motion;
    // Must be ready before the second thread starts: both searches read it, and neither changes
    // it.
    const LumaPyramid& current_pyramid = PyramidOf(current.pixels, current, built.current, settings, &scratch->current);
    auto motion_of_next = [&] {
        motion.next = MotionOnto(next, built.next, current, current_pyramid, settings, &scratch->neighbours[1],
                                 finest_when_read);
    };
    // A failure on the second thread (out of memory) reaches the caller as
    // one on this thread would; a thread that cannot be had leaves the work here.
    std::exception_ptr next_failure;
    std::thread next_thread;
    // Left to be found when read, the finest levels take most of the work
    // out of the search: what stays (the coarser levels) costs less than
    // starting a thread for it.
    if (align_next && align_previous && settings.next_on_own_thread && !finest_when_read) {
        try {
            next_thread = std::thread([&] {
                try {
                    motion_of_next();
                } catch (...) {
                    // An exception that left the thread's function would end the program, so it is
                    // kept and rethrown on the calling thread after the join.
                    next_failure = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
        }
    }
    if (align_previous) {
        try {
            motion.previous =
                MotionOnto(previous, built.previous, current, current_pyramid, settings, &scratch->neighbours[0],
                           finest_when_read);
        } catch (...) {
            // Destroying a joinable std::thread calls std::terminate, and the other thread still
            // uses locals of this function, so it is waited for before the exception goes on. A
            // failure of its own is then dropped in favour of this one.
            if (next_thread.joinable()) next_thread.join();
            throw;
        }
    }
    if (next_thread.joinable()) {
        // Joining first makes the other thread's writes to `motion` and `next_failure` visible
        // here.
        next_thread.join();
        if (next_failure) std::rethrow_exception(next_failure);
    } else if (align_next) {
        // Reached when no thread was wanted, or when starting one failed and left next_thread
        // empty.
        motion_of_next();
    }
    if (next == previous) motion.next = motion.previous;
    if (finest_when_read) {
        // The finest level is offered only where a search took place; a null field leaves its
        // pointer null as well.
        if (motion.previous != nullptr) motion.previous_finest = &scratch->neighbours[0].lazy.levels[0];
        if (motion.next != nullptr) {
            motion.next_finest = next == previous ? motion.previous_finest : &scratch->neighbours[1].lazy.levels[0];
        }
    }
    return motion;
}

AlignedNeighbours AlignNeighbours(const PixelYC* previous, const PictureView& current, const PixelYC* next,
                                  const MotionSettings& settings, MotionScratch* scratch, PixelYC* out_previous,
                                  PixelYC* out_next, const BuiltPyramids& built) {
    const NeighbourMotion motion = EstimateNeighbourMotion(previous, current, next, settings, scratch, built);
    // Starts with the input pictures, so a neighbour in which nothing moves is returned as it is
    // and its output buffer stays unwritten. Callers must read through the returned pointers, not
    // from out_previous or out_next.
    AlignedNeighbours aligned{previous, next};
    auto move = [&](const PixelYC* neighbour, const MotionField& field, PixelYC* out) {
        CompensateMotion(neighbour, current.width, current.height, current.stride, field, out);
        return out;
    };
    if (motion.previous != nullptr) aligned.previous = move(previous, *motion.previous, out_previous);
    if (next == previous) {
        aligned.next = aligned.previous;
    } else if (motion.next != nullptr) {
        aligned.next = move(next, *motion.next, out_next);
    }
    return aligned;
}

// Returns no pointer, so the result has to be in `out` even when nothing moves; that is why
// MotionOnto's null is ignored and search->field used directly. It overwrites the `current` and
// first neighbour slots of the scratch, and with them any motion returned earlier. An empty
// picture leaves `out` untouched.
void AlignNeighbour(const PixelYC* neighbour, const PictureView& current, const MotionSettings& settings,
                    MotionScratch* scratch, PixelYC* out) {
    if (current.width <= 0 || current.height <= 0) return;
    const LumaPyramid& current_pyramid = PyramidOf(current.pixels, current, nullptr, settings, &scratch->current);
    NeighbourSearch* search = &scratch->neighbours[0];
    MotionOnto(neighbour, nullptr, current, current_pyramid, settings, search);
    CompensateMotion(neighbour, current.width, current.height, current.stride, search->field, out);
}
