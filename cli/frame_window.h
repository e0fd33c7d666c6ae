#pragma once

#include <cstddef>
#include <cstdint>

#include "cli/frame_codec.h"

// What the pipeline holds at once with `workers` threads: every frame between
// its reading and its writing keeps its samples in a slot; the frames that a
// frame call may still read keep a set of pictures; each worker has images of
// its own. The pipeline sizes itself from this, and the thread count is chosen
// from its bytes, so the two cannot disagree. Whatever the pipeline allocates
// per frame or per worker belongs here.
struct FrameWindow {
    size_t slots = 0;
    size_t picture_sets = 0;
    size_t workers = 0;
    uint64_t slot_bytes = 0;         // one frame's samples
    uint64_t picture_set_bytes = 0;  // the unfiltered picture (and its pyramid, with motion)
    uint64_t worker_bytes = 0;       // the edit and temp images, and the filter's scratch during its frame call

    uint64_t Bytes() const {
        return slots * slot_bytes + picture_sets * picture_set_bytes + workers * worker_bytes;
    }
};

// With `motion`, each worker also keeps two aligned neighbour pictures and
// the motion search's luma planes, and each set of pictures its luma pyramid.
// With `mixed_chroma_rows`, each worker may also copy the two neighbours
// with the other kind of chroma rows (4:2:0 frames going some whole, some by
// field).
FrameWindow WindowFor(const FrameCodec& codec, int workers, bool motion = false, bool mixed_chroma_rows = false);
