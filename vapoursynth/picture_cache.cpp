#include "vapoursynth/picture_cache.h"

#include <algorithm>

std::shared_ptr<const Picture> PictureCache::Get(int frame,
                                                 const std::function<void(PixelYC*)>& convert) {
    std::shared_ptr<Picture> buffer;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        for (Entry& entry : entries_) {
            if (entry.frame == frame) {
                entry.last_use = ++uses_;
                return entry.picture;
            }
        }
        buffer = FreeBuffer();
    }
    // Converted outside the lock: nobody else holds this buffer.
    convert(buffer->data());
    const std::lock_guard<std::mutex> lock(mutex_);
    // Another frame call may have converted the same frame meanwhile; either
    // picture is the same.
    const bool known = std::any_of(entries_.begin(), entries_.end(),
                                   [frame](const Entry& entry) { return entry.frame == frame; });
    if (!known && entries_.size() < capacity_) entries_.push_back({frame, buffer, ++uses_});
    return buffer;
}

std::shared_ptr<Picture> PictureCache::FreeBuffer() {
    // Every copy of an entry's picture is made under the lock, so a count of
    // one means that nobody holds it.
    auto oldest = entries_.end();
    for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
        if (entry->picture.use_count() == 1 &&
            (oldest == entries_.end() || entry->last_use < oldest->last_use)) {
            oldest = entry;
        }
    }
    if (entries_.size() >= capacity_ && oldest != entries_.end()) {
        std::shared_ptr<Picture> buffer = std::move(oldest->picture);
        entries_.erase(oldest);
        return buffer;
    }
    return std::make_shared<Picture>(pixels_);
}

std::unique_ptr<Picture> BufferPool::Take() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!free_.empty()) {
            std::unique_ptr<Picture> buffer = std::move(free_.back());
            free_.pop_back();
            return buffer;
        }
    }
    return std::make_unique<Picture>(pixels_);
}

void BufferPool::GiveBack(std::unique_ptr<Picture> buffer) {
    const std::lock_guard<std::mutex> lock(mutex_);
    free_.push_back(std::move(buffer));
}
