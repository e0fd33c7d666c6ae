/*
 * Keeps converted pictures so that the calls for neighbouring frames can share them across
 * threads. The mutex guards the entry list: an entry is added unconverted, its picture is made
 * with the mutex released, then the entry is marked converted and waiting calls are woken. A Hold
 * behind the pointers handed out counts the users of an entry. A picture leaves once its expected
 * calls are served and its holders are gone, or earlier if it is unheld and room is needed; its
 * buffers can then serve another picture.
 */
#include "vapoursynth/picture_cache.h"

#include <algorithm>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <new>

namespace {

size_t PageSize() {
#ifdef _WIN32
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
#else
    return static_cast<size_t>(sysconf(_SC_PAGESIZE));
#endif
}

// Rounds up: with pages of 4096 bytes, 5000 becomes 8192 and 4096 stays.
size_t WholePages(size_t bytes) {
    const size_t page = PageSize();
    return (bytes + page - 1) / page * page;
}

}  // namespace

// At least one pixel is counted, because a mapping of zero bytes fails.
PagePictures::PagePictures(size_t pixels) : pixels_(pixels), bytes_(WholePages(std::max<size_t>(pixels, 1) * sizeof(PixelYC))) {}

PictureBuffer PagePictures::New() {
#ifdef _WIN32
    void* pages = VirtualAlloc(nullptr, bytes_, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (pages == nullptr) throw std::bad_alloc();
#else
    void* pages = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) throw std::bad_alloc();
#endif
    ++buffers_;
    return PictureBuffer(static_cast<PixelYC*>(pages), Release{this});
}

void PagePictures::Free(PixelYC* pixels) {
#ifdef _WIN32
    VirtualFree(pixels, 0, MEM_RELEASE);
#else
    // Needs the length that was mapped, so bytes_ must not change while buffers are out.
    munmap(pixels, bytes_);
#endif
    --buffers_;
}

// A frame is used by the calls for itself and for its neighbours within the clip: in a clip of
// 100, frame 0 serves calls 0 and 1, and frame 99 serves calls 98 and 99.
unsigned PictureCache::CallsOf(int frame) const {
    unsigned calls = CallerBit(frame, frame);
    if (frame > 0) calls |= CallerBit(frame, frame - 1);
    if (frame + 1 < frame_count_) calls |= CallerBit(frame, frame + 1);
    return calls;
}

void PictureCache::SetCapacity(size_t capacity) {
    // Declared before the lock and so destroyed after it: the evicted buffers are released without
    // keeping other calls from the mutex.
    std::vector<Buffers> let_go;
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
        // What is left is held or still being converted, so the cache stays above its capacity for
        // now.
        if (oldest == entries_.end()) return;
        let_go.push_back(Evict(oldest));
    }
}

void PictureCache::LetUnheldGo() {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < entries_.size();) {
        const auto entry = entries_.begin() + static_cast<ptrdiff_t>(i);
        if (entry->converted && entry->holders == 0) {
            // Erasing moves the next entry to index i, so i must not advance here.
            Retire(entry);
        } else {
            ++i;
        }
    }
}

size_t PictureCache::Pictures() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
}

PictureCache::Hold::~Hold() {
    // A Hold made for a conversion that then failed was not counted and has nothing to undo.
    if (!counted_) return;
    const std::lock_guard<std::mutex> lock(cache_->mutex_);
    const auto entry = cache_->Find(frame_);
    if (entry == cache_->entries_.end()) return;
    --entry->holders;
    // An unheld entry with calls still waiting stays, until they come or its place is needed.
    if (entry->holders == 0 && entry->waiting == 0) cache_->Retire(entry);
}

void PictureCache::Hold::Count(Entry& entry) {
    ++entry.holders;
    counted_ = true;
}

CachedFrame PictureCache::HandOut(Entry& entry, const std::shared_ptr<Hold>& hold, int caller) {
    // Needs the mutex held. The pointers returned share ownership of hold, not of the buffers, so
    // the entry counts as in use until the last of them is gone.
    hold->Count(entry);
    entry.waiting &= ~CallerBit(entry.frame, caller);
    return {std::shared_ptr<const PixelYC[]>(hold, entry.picture.get()),
            std::shared_ptr<const PictureLuma>(hold, entry.luma.get()), entry.decision};
}

std::array<CachedFrame, 3> PictureCache::GetForCall(const std::array<int, 3>& frames,
                                                   const CallConversion& convert) {
    // The frame after first, then the frame itself, then the one before:
    // frames are asked for in order, so the frame after is the one that no
    // call has started on yet, and this frame and the one before are the
    // ones that the calls of earlier frames, started earlier, are most
    // likely converting already (fewer and shorter waits on many threads).
    // A picture that another call is converting is waited for only once
    // this call has converted what it has to.
    std::array<CachedFrame, 3> pictures;
    for (const bool wait : {false, true}) {
        for (const int i : {2, 1, 0}) {
            if (pictures[i].picture != nullptr) continue;
            pictures[i] = Get(
                frames[i], frames[1], [&](PixelYC* picture, PictureLuma* luma) { return convert(i, picture, luma); },
                wait);
        }
    }
    return pictures;
}

CachedFrame PictureCache::Get(int frame, int caller, const FrameConversion& convert, bool wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto find = [&] { return Find(frame); };
    if (find() != entries_.end()) {
        if (!wait && !find()->converted) return {};
        // The entry can vanish during the wait, because its conversion failed or because the
        // picture was let go before this call woke. This call then goes on to convert the frame
        // itself. Each check searches again, since changes to the list invalidate iterators.
        converted_.wait(lock, [&] { return find() == entries_.end() || find()->converted; });
        if (const auto entry = find(); entry != entries_.end()) {
            entry->last_use = ++uses_;
            return HandOut(*entry, std::make_shared<Hold>(this, frame), caller);
        }
    }
    auto [picture, luma] = TakeUnused();
    if (luma == nullptr) luma = TakeLuma();
    // A full cache whose every picture is held does not keep this one.
    const bool kept = entries_.size() < capacity_;
    // The unconverted entry claims the frame, so other calls wait for it instead of converting it
    // a second time.
    if (kept) entries_.push_back({frame, nullptr, nullptr, ++uses_, false, 0, CallsOf(frame), {}});
    lock.unlock();

    // Made and converted outside the lock: nobody else holds these buffers.
    std::shared_ptr<Hold> hold;
    FieldDecision decision;
    try {
        if (picture == nullptr) picture = buffers_->Take();
        if (kept) hold = std::make_shared<Hold>(this, frame);
        decision = convert(picture.get(), luma.get());
    } catch (...) {
        buffers_->GiveBack(std::move(picture));
        if (kept) {
            lock.lock();
            // The entry must be gone before the waiting calls are woken; they then find no entry,
            // and one of them takes over the conversion.
            entries_.erase(find());
            lock.unlock();
            converted_.notify_all();
        }
        throw;
    }
    if (!kept) {
        // Handed out alone, and let go with its last pointer.
        auto alone = std::make_shared<Buffers>(Buffers{std::move(picture), std::move(luma)});
        return {std::shared_ptr<const PixelYC[]>(alone, alone->picture.get()),
                std::shared_ptr<const PictureLuma>(alone, alone->luma.get()), decision};
    }
    lock.lock();
    // Searched for again because the list may have changed meanwhile. The entry is still there,
    // since only converted ones are evicted or retired.
    const auto entry = find();
    entry->picture = std::move(picture);
    entry->luma = std::move(luma);
    entry->decision = decision;
    entry->converted = true;
    // Counted as held before the mutex is released, so the picture cannot be evicted in between.
    CachedFrame converted = HandOut(*entry, hold, caller);
    lock.unlock();
    converted_.notify_all();
    return converted;
}

bool PictureCache::ConvertAhead(int frame, const FrameConversion& convert) {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto find = [&] { return Find(frame); };
    // A frame that no call has asked for yet takes no other picture's place.
    if (find() != entries_.end() || entries_.size() >= capacity_) return false;
    // Nobody holds this entry yet and its calls are all marked as waiting, so it stays for them
    // unless room is needed or unheld pictures are let go.
    entries_.push_back({frame, nullptr, nullptr, ++uses_, false, 0, CallsOf(frame), {}});
    lock.unlock();

    // Made and converted outside the lock, as in Get.
    Buffers made;
    FieldDecision decision;
    try {
        made.luma = TakeLuma();
        made.picture = buffers_->Take();
        decision = convert(made.picture.get(), made.luma.get());
    } catch (...) {
        buffers_->GiveBack(std::move(made.picture));
        spare_lumas_.GiveBack(std::move(made.luma));
        lock.lock();
        entries_.erase(find());
        lock.unlock();
        converted_.notify_all();
        // The exception is not passed on: a call that needs the frame converts it itself, and gets
        // the exception if that fails too.
        return false;
    }
    lock.lock();
    const auto entry = find();
    entry->picture = std::move(made.picture);
    entry->luma = std::move(made.luma);
    entry->decision = decision;
    entry->converted = true;
    lock.unlock();
    converted_.notify_all();
    return true;
}

std::vector<PictureCache::Entry>::iterator PictureCache::Find(int frame) {
    return std::find_if(entries_.begin(), entries_.end(), [frame](const Entry& entry) { return entry.frame == frame; });
}

PictureCache::Buffers PictureCache::TakeUnused() {
    if (entries_.size() < capacity_) return {};
    auto oldest = entries_.end();
    for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
        // Of unheld entries last used at 7, 3 and 5, the one at 3 goes. Waiting calls do not
        // protect an entry here; if it goes, they convert the frame again.
        if (entry->converted && entry->holders == 0 &&
            (oldest == entries_.end() || entry->last_use < oldest->last_use)) {
            oldest = entry;
        }
    }
    if (oldest == entries_.end()) return {};
    return Evict(oldest);
}

PictureCache::Buffers PictureCache::Evict(std::vector<Entry>::iterator entry) {
    // Moved out first, because the erase would destroy the buffers with the entry. The iterator is
    // invalid afterwards.
    Buffers buffers{std::move(entry->picture), std::move(entry->luma)};
    entries_.erase(entry);
    return buffers;
}

void PictureCache::Retire(std::vector<Entry>::iterator entry) {
    Buffers buffers = Evict(entry);
    buffers_->GiveBack(std::move(buffers.picture));
    spare_lumas_.GiveBack(std::move(buffers.luma));
}

std::unique_ptr<PictureLuma> PictureCache::TakeLuma() {
    std::unique_ptr<PictureLuma> luma = spare_lumas_.Take();
    // Without std::move the conditional expression would try to copy the unique_ptr, which does
    // not compile.
    return luma != nullptr ? std::move(luma) : std::make_unique<PictureLuma>();
}
