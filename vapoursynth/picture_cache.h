#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "frame_host/field_decision.h"
#include "host/pixel_yc.h"
#include "motion/picture_luma.h"

// Buffers of one size handed to one user at a time and taken back after it,
// so that frame calls do not fault fresh memory in.
class BufferPool {
public:
    explicit BufferPool(size_t pixels) : pixels_(pixels) {}

    std::unique_ptr<PixelYC[]> Take();
    void GiveBack(std::unique_ptr<PixelYC[]> buffer);

private:
    const size_t pixels_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<PixelYC[]>> free_;
};

// What a frame call gets of one frame: its unfiltered picture and its luma
// pyramids for the motion search (empty without it), shared, for its own
// frame a copy that it may change, and whether the frame goes whole or by
// field, as its conversion decided.
struct CachedFrame {
    std::shared_ptr<const PixelYC[]> picture;
    std::shared_ptr<const PictureLuma> luma;
    std::unique_ptr<PixelYC[]> copy;
    FieldDecision decision;
};

// Converts a frame into `picture` and, when not null, into `copy` too,
// builds `luma` when the motion search wants it, and decides how the frame goes.
using FrameConversion = std::function<FieldDecision(PixelYC* picture, PixelYC* copy, PictureLuma* luma)>;
// The same for the frame at `index` of a frame call's three.
using CallConversion = std::function<FieldDecision(int index, PixelYC* picture, PixelYC* copy, PictureLuma* luma)>;

// The unfiltered pictures of the frames filtered lately, shared by the frame
// calls that run at once: each frame is the neighbour of two others, and is
// converted once while it stays here (a call that wants a picture another is
// still converting waits for it). A frame converted for a later frame's
// call also gets the copy its own call will filter, written in the same
// pass, as the command-line host does. A picture is handed out for as long
// as its holder keeps it; the least recently used one that nobody holds
// gives its memory to the next frame. The cache outlives what it hands out.
class PictureCache {
public:
    PictureCache(size_t pixels, size_t capacity, BufferPool* copies)
        : pixels_(pixels), capacity_(capacity), copies_(copies) {}
    ~PictureCache();

    // The pictures of a frame call's frames: the frame before, the frame
    // itself (the caller, whose copy comes with it) and the frame after.
    // `convert` makes what is not here already.
    std::array<CachedFrame, 3> GetForCall(const std::array<int, 3>& frames, const CallConversion& convert);

    // The most pictures kept from now on, for a host whose thread count
    // changes: those beyond it that nobody holds are let go, oldest first.
    void SetCapacity(size_t capacity);

private:
    // Frame `frame` for the call of frame `caller`, with the copy when it is
    // the caller's own frame. While another call converts it, Get waits for
    // it, or with `wait` false returns nothing (no picture), so that the
    // caller can do other work first.
    CachedFrame Get(int frame, int caller, const FrameConversion& convert, bool wait);

    struct Entry {
        int frame;
        std::shared_ptr<PixelYC[]> picture;
        std::shared_ptr<PictureLuma> luma;
        std::unique_ptr<PixelYC[]> copy;  // for the frame's own call, until it takes it
        uint64_t last_use;
        bool converted;
        int holders = 0;  // hand-outs still held
        FieldDecision decision;
    };

    // One hand-out of an entry's picture and pyramids, shared by the
    // pointers made from it. Its end is counted under the lock, so that
    // the call that takes the entry's buffers for another frame sees every
    // use of them before (a pointer's use count, read without that, would
    // not order the holder's reads before the new frame's writes).
    class Hold {
    public:
        Hold(PictureCache* cache, int frame) : cache_(cache), frame_(frame) {}
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold();
        // With the lock held, once the hand-out cannot fail any more.
        void Count(Entry& entry);

    private:
        PictureCache* const cache_;
        const int frame_;
        bool counted_ = false;
    };

    // With the lock held: the entry's picture and pyramids under `hold`,
    // counted, and its copy for its own call.
    static CachedFrame HandOut(Entry& entry, const std::shared_ptr<Hold>& hold, bool own);

    struct Buffers {
        std::shared_ptr<PixelYC[]> picture;
        std::shared_ptr<PictureLuma> luma;
    };

    // With the lock held: the buffers of an entry that nobody holds, taken
    // out of the cache, once it is full; else none.
    Buffers TakeUnused();

    const size_t pixels_;
    size_t capacity_;
    BufferPool* const copies_;
    std::mutex mutex_;
    std::condition_variable converted_;
    std::vector<Entry> entries_;
    uint64_t uses_ = 0;
};
