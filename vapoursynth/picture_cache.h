#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "host/pixel_yc.h"

using Picture = std::vector<PixelYC>;

// The unfiltered pictures of the frames filtered lately, shared by the frame
// calls that run at once: each frame is the neighbour of two others, and is
// converted once while it stays here. A picture is handed out for as long as
// its holder keeps it; the least recently used one that nobody holds gives
// its memory to the next frame.
class PictureCache {
public:
    PictureCache(size_t pixels, size_t capacity) : pixels_(pixels), capacity_(capacity) {}

    // The picture of frame `frame`, made by `convert` (into a picture of
    // `pixels` pixels) unless it is here already.
    std::shared_ptr<const Picture> Get(int frame, const std::function<void(PixelYC*)>& convert);

private:
    struct Entry {
        int frame;
        std::shared_ptr<Picture> picture;
        uint64_t last_use;
    };

    std::shared_ptr<Picture> FreeBuffer();  // with the lock held

    const size_t pixels_;
    const size_t capacity_;
    std::mutex mutex_;
    std::vector<Entry> entries_;
    uint64_t uses_ = 0;
};

// Buffers of one size handed to one frame call at a time and taken back
// after it, so that frame calls do not fault fresh memory in.
class BufferPool {
public:
    explicit BufferPool(size_t pixels) : pixels_(pixels) {}

    std::unique_ptr<Picture> Take();
    void GiveBack(std::unique_ptr<Picture> buffer);

private:
    const size_t pixels_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Picture>> free_;
};
