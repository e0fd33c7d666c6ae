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

void PictureCache::SetCapacity(size_t capacity) {
    const std::lock_guard<std::mutex> lock(mutex_);
    capacity_ = capacity;
    while (entries_.size() > capacity_) {
        auto oldest = entries_.end();
        for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
            if (entry->converted && entry->holders == 0 &&
                (oldest == entries_.end() || entry->last_use < oldest->last_use)) {
                oldest = entry;
            }
        }
        if (oldest == entries_.end()) return;
        copies_->GiveBack(std::move(oldest->copy));
        entries_.erase(oldest);
    }
}

PictureCache::Hold::~Hold() {
    if (!counted_) return;
    const std::lock_guard<std::mutex> lock(cache_->mutex_);
    for (Entry& entry : cache_->entries_) {
        if (entry.frame == frame_) --entry.holders;
    }
}

void PictureCache::Hold::Count(Entry& entry) {
    ++entry.holders;
    counted_ = true;
}

CachedFrame PictureCache::HandOut(Entry& entry, const std::shared_ptr<Hold>& hold, bool own) {
    hold->Count(entry);
    return {std::shared_ptr<const PixelYC[]>(hold, entry.picture.get()),
            std::shared_ptr<const PictureLuma>(hold, entry.luma.get()),
            own ? std::move(entry.copy) : nullptr, entry.decision};
}

std::array<CachedFrame, 3> PictureCache::GetForCall(const std::array<int, 3>& frames,
                                                   const CallConversion& convert) {
    // The frame after first, then the frame itself, then the one before:
    // frames are asked for in order, so the frame after is the one that no
    // call has started on yet, and this frame and the one before are the
    // ones that the calls of earlier frames, started earlier, are most
    // likely converting already (fewer and shorter waits on many threads).
    // The frame's own copy is made with its picture, in whichever call
    // converts it. A picture that another call is converting is waited for
    // only once this call has converted what it has to.
    std::array<CachedFrame, 3> pictures;
    for (const bool wait : {false, true}) {
        for (const int i : {2, 1, 0}) {
            if (pictures[i].picture != nullptr) continue;
            pictures[i] = Get(
                frames[i], frames[1],
                [&](PixelYC* picture, PixelYC* copy, PictureLuma* luma) { return convert(i, picture, copy, luma); },
                wait);
        }
    }
    return pictures;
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
            CachedFrame found = HandOut(*entry, std::make_shared<Hold>(this, frame), own);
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
    if (kept) entries_.push_back({frame, nullptr, nullptr, nullptr, ++uses_, false, 0, {}});
    lock.unlock();

    // Made and converted outside the lock: nobody else holds these buffers.
    // A later frame's copy is made now, while the rows are in the cache; an
    // earlier frame's call has taken its copy already.
    std::unique_ptr<PixelYC[]> copy;
    std::shared_ptr<Hold> hold;
    FieldDecision decision;
    try {
        if (picture == nullptr) picture = std::make_shared_for_overwrite<PixelYC[]>(pixels_);
        if (luma == nullptr) luma = std::make_shared<PictureLuma>();
        if (own || (kept && frame > caller)) copy = copies_->Take();
        if (kept) hold = std::make_shared<Hold>(this, frame);
        decision = convert(picture.get(), copy.get(), luma.get());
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
    if (!kept) return {picture, luma, std::move(copy), decision};
    lock.lock();
    const auto entry = find();
    entry->picture = std::move(picture);
    entry->luma = std::move(luma);
    entry->copy = std::move(copy);
    entry->decision = decision;
    entry->converted = true;
    CachedFrame converted = HandOut(*entry, hold, own);
    lock.unlock();
    converted_.notify_all();
    return converted;
}

PictureCache::Buffers PictureCache::TakeUnused() {
    if (entries_.size() < capacity_) return {};
    auto oldest = entries_.end();
    for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
        if (entry->converted && entry->holders == 0 &&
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
