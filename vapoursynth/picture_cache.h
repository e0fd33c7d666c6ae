#pragma once

#include <array>
#include <atomic>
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
#include "vapoursynth/spares.h"

// Where the buffers of one picture's size come from and go back to.
class PictureMemory {
public:
    // Gives a buffer back to the memory that made it.
    struct Release {
        PictureMemory* memory = nullptr;
        void operator()(PixelYC* pixels) const { memory->Free(pixels); }
    };
    using Buffer = std::unique_ptr<PixelYC[], Release>;

    virtual ~PictureMemory() = default;
    // A buffer of the pictures' size, its samples not set; throws
    // std::bad_alloc when there is no memory for one.
    virtual Buffer New() = 0;
    virtual size_t Pixels() const = 0;

protected:
    virtual void Free(PixelYC* pixels) = 0;
};
using PictureBuffer = PictureMemory::Buffer;

// Buffers of whole pages, each mapped from the system on its own and
// unmapped when it is let go: a buffer let go leaves the process's resident
// memory at once, and blocks of a picture's size, taken and let go as the
// frame calls come and go, do not cut up the heap that the host's own frames
// come from (there they kept the resident memory of a chain of Repair calls
// at about three times what the calls held). Counts what it has out.
class PagePictures final : public PictureMemory {
public:
    explicit PagePictures(size_t pixels);
    Buffer New() override;
    size_t Pixels() const override { return pixels_; }
    // The buffers out now, and their bytes.
    size_t Buffers() const { return buffers_; }
    uint64_t Bytes() const { return static_cast<uint64_t>(buffers_) * bytes_; }

private:
    void Free(PixelYC* pixels) override;
    const size_t pixels_;
    const size_t bytes_;  // whole pages
    std::atomic<size_t> buffers_{0};
};

// Picture buffers handed to one user at a time and taken back after it,
// kept as spares (Spares) for the users to come.
class BufferPool {
public:
    using Clock = Spares<PictureBuffer>::Clock;
    explicit BufferPool(PictureMemory* memory) : memory_(memory) {}

    PictureBuffer Take() {
        PictureBuffer buffer = spares_.Take();
        return buffer != nullptr ? std::move(buffer) : memory_->New();
    }
    void GiveBack(PictureBuffer buffer) { spares_.GiveBack(std::move(buffer)); }
    // Lets spares go back to the memory (Spares::Trim).
    void Trim(size_t keep, Clock::duration idle) { spares_.Trim(keep, idle); }
    size_t Spares() const { return spares_.Count(); }
    size_t Pixels() const { return memory_->Pixels(); }

private:
    PictureMemory* const memory_;
    ::Spares<PictureBuffer> spares_;
};

// What a frame call gets of one frame: its unfiltered picture and its luma
// pyramids for the motion search (empty without it), shared, and whether the
// frame goes whole or by field, as its conversion decided. (The filter reads
// the frame's own picture as it is: the call needs no copy of it.)
struct CachedFrame {
    std::shared_ptr<const PixelYC[]> picture;
    std::shared_ptr<const PictureLuma> luma;
    FieldDecision decision;
};

// Converts a frame into `picture`, builds `luma` when the motion search
// wants it, and decides how the frame goes.
using FrameConversion = std::function<FieldDecision(PixelYC* picture, PictureLuma* luma)>;
// The same for the frame at `index` of a frame call's three.
using CallConversion = std::function<FieldDecision(int index, PixelYC* picture, PictureLuma* luma)>;

// The unfiltered pictures of the frames filtered lately, shared by the frame
// calls that run at once: each frame is read by the calls of the frame
// before, itself and the frame after, and is converted once while it stays
// here (a call that wants a picture another is still converting waits for
// it). A picture is handed out for as long as its holder keeps it. Once the three
// calls that read it have had it and nobody holds it, it leaves the cache,
// its buffers kept as spares for the frames to come; a picture whose calls
// have not all come (frames asked for out of order) stays until the cache is
// full, and then the least recently used one that nobody holds gives its
// buffers to the next frame. The cache outlives what it hands out.
class PictureCache {
public:
    using Clock = BufferPool::Clock;
    // For a clip of `frame_count` frames, with at most `capacity` pictures,
    // its buffers from `buffers`.
    PictureCache(size_t capacity, int frame_count, BufferPool* buffers)
        : capacity_(capacity), frame_count_(frame_count), buffers_(buffers) {}

    // The pictures of a frame call's frames: the frame before, the frame
    // itself (the caller) and the frame after,
    // each the nearest frame inside the clip. `convert` makes what is not
    // here already.
    std::array<CachedFrame, 3> GetForCall(const std::array<int, 3>& frames, const CallConversion& convert);

    // Converts frame `frame` before any call asks for it (a frame call of
    // an earlier frame does it on a thread of its own, so that the call that
    // reads it first finds it made), unless it is here or being converted
    // already, or the cache is full. It stays for its three calls as if one
    // of them had made it; those that come while it is being converted wait
    // for it. A conversion that fails leaves nothing (the calls convert it
    // themselves). Tells whether it converted the frame.
    bool ConvertAhead(int frame, const FrameConversion& convert);

    // The most pictures kept from now on, for a host whose thread count
    // changes: those beyond it that nobody holds are let go, oldest first.
    void SetCapacity(size_t capacity);

    // Lets the pyramids of pictures that left the cache go (Spares::Trim).
    void TrimLumas(size_t keep, Clock::duration idle) { spare_lumas_.Trim(keep, idle); }
    // Lets every picture go that nobody holds, whether or not its calls have
    // all had it (they convert it again), its buffers back to the pool.
    void LetUnheldGo();

    size_t Pictures() const;     // pictures in the cache, held or not
    size_t SpareLumas() const { return spare_lumas_.Count(); }  // pyramids kept for pictures to come

private:
    // Frame `frame` for the call of frame `caller`. While another call
    // converts it, Get waits for it, or with `wait` false returns nothing (no
    // picture), so that the caller can do other work first.
    CachedFrame Get(int frame, int caller, const FrameConversion& convert, bool wait);

    struct Entry {
        int frame;
        PictureBuffer picture;
        std::unique_ptr<PictureLuma> luma;
        uint64_t last_use;
        bool converted;
        int holders = 0;       // hand-outs still held
        unsigned waiting = 0;  // the calls still to have it: a bit each for the frame before, itself, after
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

    // The bit of `waiting` that stands for the call of frame `caller`.
    static unsigned CallerBit(int frame, int caller) { return 1u << (caller - frame + 1); }
    // The calls that read frame `frame`: those of the frames beside it inside the clip, and its own.
    unsigned CallsOf(int frame) const;

    // With the lock held: the entry's picture and pyramids under `hold`,
    // counted for the call of frame `caller`.
    static CachedFrame HandOut(Entry& entry, const std::shared_ptr<Hold>& hold, int caller);

    struct Buffers {
        PictureBuffer picture;
        std::unique_ptr<PictureLuma> luma;
    };

    // With the lock held: the entry of frame `frame`, or the end.
    std::vector<Entry>::iterator Find(int frame);
    // With the lock held: the buffers of an entry that nobody holds, taken
    // out of the cache, once it is full; else none.
    Buffers TakeUnused();
    // With the lock held: takes the entry out of the cache, and hands its
    // buffers over.
    Buffers Evict(std::vector<Entry>::iterator entry);
    // With the lock held: takes the entry out, its buffers kept as spares.
    void Retire(std::vector<Entry>::iterator entry);
    // A spare pyramid, or a new one.
    std::unique_ptr<PictureLuma> TakeLuma();

    size_t capacity_;
    const int frame_count_;
    BufferPool* const buffers_;
    mutable std::mutex mutex_;
    std::condition_variable converted_;
    std::vector<Entry> entries_;
    Spares<std::unique_ptr<PictureLuma>> spare_lumas_;
    uint64_t uses_ = 0;
};
