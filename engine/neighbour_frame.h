#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "host/pixel_yc.h"

// A neighbour frame as the passes compare with it. A host that moves its
// neighbour frames onto the frame being filtered block by block need not
// copy them into moved pictures: it hands the filter the picture and the
// shift of every block, and the filter reads each neighbour pixel it
// compares through the shift of the block that pixel lies in. Only a pixel
// whose luma profile looks like a spike is ever compared, so reading through
// the shifts touches a few percent of a neighbour picture where a copy would
// write all of it.

// The shift of one block: the frame's pixel (k, x) compares with the
// neighbour's pixel (k + dy, x + dx).
struct BlockShift {
    int32_t dx = 0;
    int32_t dy = 0;
    friend bool operator==(const BlockShift&, const BlockShift&) = default;
};

// A shift whose dx is INT32_MIN is not found yet (no block moves that far).
inline constexpr BlockShift kShiftNotFound{INT32_MIN, 0};

// A shift for every `block` × `block` square of the frame, row by row (the
// last column and row of squares cut at the frame's edge). A host may leave
// shifts not found (kShiftNotFound) and give `find`, which finds the shift
// of square (column, row) in place when it is first read: the passes read
// the shifts of only the few squares that hold a pixel they compare. `find`
// runs on the thread that reads, so the shifts of one frame call are read on
// one thread at a time.
struct BlockShifts {
    using Find = void (*)(const void* context, int32_t column, int32_t row);

    int32_t block = 0;
    int32_t columns = 0;
    int32_t rows = 0;
    const BlockShift* shifts = nullptr;
    Find find = nullptr;  // null: every shift is found
    const void* context = nullptr;

    const BlockShift& Of(int32_t k, int32_t x) const {
        const int32_t column = x / block;
        const int32_t row = k / block;
        const BlockShift& shift = shifts[static_cast<ptrdiff_t>(row) * columns + column];
        if (shift.dx == kShiftNotFound.dx) [[unlikely]] find(context, column, row);
        return shift;
    }
};

// A host's word that when it hands out `picture` as a neighbour frame, the
// filter is to read it through `shifts`.
struct MovedNeighbour {
    const PixelYC* picture = nullptr;
    BlockShifts shifts;
};

// A neighbour picture in the frame's geometry (`width` × `height` pixels,
// rows `stride` apart), read as it is or through block shifts. Past the
// picture's edge a shifted read repeats the edge pixels.
struct NeighbourFrame {
    const PixelYC* picture = nullptr;
    const BlockShifts* moved = nullptr;  // null: compared as it is

    NeighbourFrame() = default;
    // A picture compared as it is.
    NeighbourFrame(const PixelYC* as_it_is) : picture(as_it_is) {}  // NOLINT: a plain picture is a neighbour frame
    NeighbourFrame(const PixelYC* picture_, const BlockShifts* moved_) : picture(picture_), moved(moved_) {}
};

// The geometry a neighbour frame is read in: the frame's own.
struct NeighbourGeometry {
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
};

// The neighbour pixel that the frame's pixel (k, x) compares with.
inline const PixelYC& NeighbourPixel(const NeighbourFrame& n, const NeighbourGeometry& g, int32_t k, int32_t x) {
    if (n.moved == nullptr) return n.picture[static_cast<ptrdiff_t>(k) * g.stride + x];
    const BlockShift& s = n.moved->Of(k, x);
    const int32_t row = std::clamp(k + s.dy, 0, g.height - 1);
    const int32_t column = std::clamp(x + s.dx, 0, g.width - 1);
    return n.picture[static_cast<ptrdiff_t>(row) * g.stride + column];
}

// The `count` neighbour pixels that the frame's pixels (k, x) ... (k, x +
// count - 1) compare with: in place in the picture where they lie there side
// by side, else gathered into `spare` (count pixels).
inline const PixelYC* NeighbourPixels(const NeighbourFrame& n, const NeighbourGeometry& g, int32_t k, int32_t x,
                                      int32_t count, PixelYC* spare) {
    if (n.moved == nullptr) return n.picture + static_cast<ptrdiff_t>(k) * g.stride + x;
    const BlockShift& s = n.moved->Of(k, x);
    const int32_t last = x + count - 1;
    if (last / n.moved->block == x / n.moved->block && x + s.dx >= 0 && last + s.dx < g.width) {
        const int32_t row = std::clamp(k + s.dy, 0, g.height - 1);
        return n.picture + static_cast<ptrdiff_t>(row) * g.stride + x + s.dx;
    }
    for (int32_t i = 0; i < count; ++i) spare[i] = NeighbourPixel(n, g, k, x + i);
    return spare;
}
