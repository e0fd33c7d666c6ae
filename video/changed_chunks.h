#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Which pieces of a filtered picture's rows may differ from the picture it
// was filtered from: chunk c of row r (columns 16c ... 16c + 15) has the
// flag flags[r × step + c], and a chunk whose flag is 0 is exactly as it was.
struct ChangedChunks {
    static constexpr int32_t kPixels = 16;
    const uint8_t* flags = nullptr;
    ptrdiff_t step = 0;

    bool Any(int32_t row, int32_t chunk) const { return flags[static_cast<ptrdiff_t>(row) * step + chunk] != 0; }
    // Whether one of the first `count` chunks of the row is marked.
    bool AnyInRow(int32_t row, int32_t count) const {
        return count > 0 && std::memchr(flags + static_cast<ptrdiff_t>(row) * step, 1, static_cast<size_t>(count)) != nullptr;
    }
};

// Calls `visit(from, to)` for each stretch of columns [from, to) of row `row`
// (of a picture `width` pixels wide) made of chunks marked as changed, side
// by side.
template <typename Visit>
void ForEachChangedStretch(const ChangedChunks& chunks, int32_t row, int32_t width, const Visit& visit) {
    const int32_t count = (width + ChangedChunks::kPixels - 1) / ChangedChunks::kPixels;
    for (int32_t c = 0; c < count;) {
        if (!chunks.Any(row, c)) {
            ++c;
            continue;
        }
        const int32_t start = c;
        while (c < count && chunks.Any(row, c)) ++c;
        visit(start * ChangedChunks::kPixels, std::min(width, c * ChangedChunks::kPixels));
    }
}
