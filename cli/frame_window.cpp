#include "cli/frame_window.h"

FrameWindow WindowFor(const FrameCodec& codec, int workers, bool motion, bool mixed_chroma_rows) {
    const size_t threads = static_cast<size_t>(workers < 1 ? 1 : workers);
    const uint64_t picture_bytes =
        static_cast<uint64_t>(codec.width) * static_cast<uint64_t>(codec.height) * sizeof(PixelYC);
    FrameWindow window;
    // A frame is read while the threads filter the ones before it and the
    // writer waits for the oldest: twice the threads keeps them all busy.
    window.slots = 2 * threads + 4;
    // The frames being converted or filtered and their neighbours.
    window.picture_sets = threads + 4;
    window.workers = threads;
    window.slot_bytes = codec.frame_bytes;
    // A frame's picture; the frame call reads it as it is.
    window.picture_set_bytes = picture_bytes;
    // The frame call's edit and temp images, and the filter's profile and
    // picture-sized comb map for each call.
    window.worker_bytes = 3 * picture_bytes + static_cast<uint64_t>(codec.height) * sizeof(int16_t);
    // A neighbour copied with the other kind of chroma rows, before and after.
    if (mixed_chroma_rows) window.worker_bytes += 2 * picture_bytes;
    if (motion) {
        // Two 8-bit luma pyramids with their margins come to less than two
        // bytes a pixel each.
        const uint64_t pixels = static_cast<uint64_t>(codec.width) * static_cast<uint64_t>(codec.height);
        window.worker_bytes += 2 * picture_bytes + 4 * pixels;
        window.picture_set_bytes += 2 * pixels;  // the picture's own pyramid
    }
    return window;
}
