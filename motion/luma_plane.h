#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/pixel_yc.h"

// Memory lent to the planes of one piece of work (a frame call), which their
// samples take in turn instead of the heap while it has room; nothing of it
// is given back before the work ends. It must outlive the planes.
struct SampleArena {
    uint8_t* begin = nullptr;
    uint8_t* next = nullptr;
    uint8_t* end = nullptr;
};

// The allocator of a plane's samples: from its arena while that has room,
// else from the heap. New samples are left as they are: a plane is written
// whole when it is built, and zeroing it first would write its memory twice.
template <typename T>
class PlaneAllocator {
public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::true_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;

    PlaneAllocator() = default;
    explicit PlaneAllocator(SampleArena* arena) : arena_(arena) {}
    template <typename U>
    PlaneAllocator(const PlaneAllocator<U>& other) noexcept : arena_(other.arena()) {}

    T* allocate(size_t count) {
        if (arena_ != nullptr && count <= (PTRDIFF_MAX - kAlign) / sizeof(T)) {
            const size_t bytes = (count * sizeof(T) + kAlign - 1) / kAlign * kAlign;
            if (bytes <= static_cast<size_t>(arena_->end - arena_->next)) {
                T* const block = reinterpret_cast<T*>(arena_->next);
                arena_->next += bytes;
                return block;
            }
        }
        return std::allocator<T>().allocate(count);
    }
    void deallocate(T* block, size_t count) noexcept {
        if (!Lent(block)) std::allocator<T>().deallocate(block, count);
    }
    template <typename U>
    void construct(U* where) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(where)) U;
    }
    template <typename U, typename... Args>
    void construct(U* where, Args&&... args) {
        ::new (static_cast<void*>(where)) U(std::forward<Args>(args)...);
    }

    SampleArena* arena() const { return arena_; }
    friend bool operator==(const PlaneAllocator& a, const PlaneAllocator& b) { return a.arena_ == b.arena_; }

private:
    static constexpr size_t kAlign = 64;  // each block starts on a cache line
    bool Lent(const T* block) const {
        const auto* byte = reinterpret_cast<const uint8_t*>(block);
        return arena_ != nullptr && !std::less<const uint8_t*>()(byte, arena_->begin) &&
               std::less<const uint8_t*>()(byte, arena_->end);
    }
    SampleArena* arena_ = nullptr;
};

// A picture's luma as the motion search sees it: 8 bits a sample (the
// filter's 12-bit scale shifted down, clamped to 0-255), surrounded by a
// margin that repeats the edge samples, so that a block may be compared at
// any offset up to the margin without reading outside the plane.
struct LumaPlane {
    int32_t width = 0;
    int32_t height = 0;
    int32_t margin = 0;
    int32_t stride = 0;  // width + 2 × margin
    std::vector<uint8_t, PlaneAllocator<uint8_t>> samples;

    // Sample (x, y); x and y may lie up to `margin` outside the picture.
    const uint8_t* At(int32_t x, int32_t y) const {
        return samples.data() + static_cast<ptrdiff_t>(y + margin) * stride + (x + margin);
    }
    uint8_t* At(int32_t x, int32_t y) {
        return samples.data() + static_cast<ptrdiff_t>(y + margin) * stride + (x + margin);
    }
};

struct SearchLumaMap;

// Where a picture's luma comes from: the filter's pixels (rows `stride`
// pixels apart), or a host's luma samples (rows `stride` bytes apart,
// `bytes` each) and the map that gives each sample value's SearchLuma.
struct LumaSource {
    const PixelYC* pixels = nullptr;
    const uint8_t* samples = nullptr;
    ptrdiff_t stride = 0;
    int bytes = 1;
    const SearchLumaMap* map = nullptr;

    static LumaSource Pixels(const PixelYC* pixels, ptrdiff_t stride) { return {pixels, nullptr, stride, 1, nullptr}; }
    // Every `step`-th row from row `first` on: a field of the picture.
    LumaSource Rows(int32_t first, int32_t step) const;
    // Row y's search luma into out[0, width).
    void Row(int32_t y, int32_t width, uint8_t* out) const;
};

// The luma of `source` (`width` × `height` pixels).
void BuildLumaPlane(const LumaSource& source, int32_t width, int32_t height, bool despike, int32_t margin,
                    LumaPlane* plane);

// The luma of `picture` (`width` × `height` pixels, rows `stride` pixels
// apart). With `despike`, each sample is the median of itself and the samples
// above and below it: a dropout one line high is gone from the plane, so that
// it cannot draw a vector onto a bright or dark line of the neighbour frame,
// while every detail two or more lines high stays.
void BuildLumaPlane(const PixelYC* picture, int32_t width, int32_t height, int32_t stride, bool despike,
                    int32_t margin, LumaPlane* plane);

// The luma of `source` and its halvings, `count` planes: planes[0] as
// BuildLumaPlane makes it (with margin margins[0]), each planes[l] as
// HalveLumaPlane makes it from planes[l - 1] (with margin margins[l]); built
// in one pass down the rows, each row halved while it is still in the cache.
void BuildLumaLevels(const LumaSource& source, int32_t width, int32_t height, bool despike, const int32_t* margins,
                     int32_t count, LumaPlane* planes);

// `fine` at half the size (rounded up), each sample the rounded mean of a
// 2 × 2 square; its margin is `margin`.
void HalveLumaPlane(const LumaPlane& fine, int32_t margin, LumaPlane* coarse);
