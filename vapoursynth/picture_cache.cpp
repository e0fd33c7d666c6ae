#include "vapoursynth/picture_cache.h"

#include <algorithm>

std::unique_ptr<PixelYC[]> BufferPool::Take() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!free_.empty()) {
            std::unique_ptr<PixelYC[]> buffer = std::move(free_.back());
            free_.pop_back();
            return buffer;
        }
    }
    return std::make_unique_for_overwrite<PixelYC[]>(pixels_);
}

void BufferPool::GiveBack(std::unique_ptr<PixelYC[]> buffer) {
    if (buffer == nullptr) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    free_.push_back(std::move(buffer));
}

PictureCache::~PictureCache() {
    for (Entry& entry : entries_) copies_->GiveBack(std::move(entry.copy));
}

CachedFrame PictureCache::Get(int frame, int caller, const FrameConversion& convert, bool wait) {
    const bool own = frame == caller;
    std::unique_lock<std::mutex> lock(mutex_);
    const auto find = [&] {
        return std::find_if(entries_.begin(), entries_.end(),
                            [frame](const Entry& entry) { return entry.frame == frame; });
    };
    if (find() != entries_.end()) {
        if (!wait && !find()->converted) return {};
        converted_.wait(lock, [&] { return find() == entries_.end() || find()->converted; });
        if (const auto entry = find(); entry != entries_.end()) {
            entry->last_use = ++uses_;
            CachedFrame found{entry->picture, entry->luma, own ? std::move(entry->copy) : nullptr};
            lock.unlock();
            if (own && found.copy == nullptr) {
                found.copy = copies_->Take();
                std::copy_n(found.picture.get(), pixels_, found.copy.get());
            }
            return found;
        }
    }
    auto [picture, luma] = TakeUnused();
    // A full cache whose every picture is held does not keep this one.
    const bool kept = entries_.size() < capacity_;
    if (kept) entries_.push_back({frame, nullptr, nullptr, nullptr, ++uses_, false});
    lock.unlock();

    // Made and converted outside the lock: nobody else holds these buffers.
    // A later frame's copy is made now, while the rows are in the cache; an
    // earlier frame's call has taken its copy already.
    std::unique_ptr<PixelYC[]> copy;
    try {
        if (picture == nullptr) picture = std::make_shared_for_overwrite<PixelYC[]>(pixels_);
        if (luma == nullptr) luma = std::make_shared<PictureLuma>();
        if (own || (kept && frame > caller)) copy = copies_->Take();
        convert(picture.get(), copy.get(), luma.get());
    } catch (...) {
        copies_->GiveBack(std::move(copy));
        if (kept) {
            lock.lock();
            entries_.erase(find());
            lock.unlock();
            converted_.notify_all();
        }
        throw;
    }
    if (!kept) return {picture, luma, std::move(copy)};
    lock.lock();
    const auto entry = find();
    entry->picture = picture;
    entry->luma = luma;
    if (!own) entry->copy = std::move(copy);
    entry->converted = true;
    lock.unlock();
    converted_.notify_all();
    return {picture, luma, std::move(copy)};
}

PictureCache::Buffers PictureCache::TakeUnused() {
    if (entries_.size() < capacity_) return {};
    // Every copy of an entry's picture and pyramids is made under the lock,
    // so a count of one means that nobody holds them.
    auto oldest = entries_.end();
    for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
        if (entry->converted && entry->picture.use_count() == 1 && entry->luma.use_count() == 1 &&
            (oldest == entries_.end() || entry->last_use < oldest->last_use)) {
            oldest = entry;
        }
    }
    if (oldest == entries_.end()) return {};
    Buffers buffers{std::move(oldest->picture), std::move(oldest->luma)};
    copies_->GiveBack(std::move(oldest->copy));
    entries_.erase(oldest);
    return buffers;
}
