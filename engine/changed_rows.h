#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

// Which rows of a frame call's result may differ from the picture it was
// given, for a host that settles and stores only those: a row left unmarked
// comes back exactly as it went in (a marked one may too). Row r's flag is
// flags[r × step]; the frame call sets the flags of the rows it may have
// changed to 1 and leaves the others as the host set them.
//
// With `chunks`, the call also tells which pieces of kChangeChunk pixels
// (columns 0 ... 15, 16 ... 31, ...) of a marked row may differ: chunk c of
// row r has the flag chunks[r × chunk_step + c], set to 1 the same way, and
// a chunk left unmarked comes back exactly as it went in.
inline constexpr int32_t kChangeChunk = 16;

struct ChangedRows {
    uint8_t* flags = nullptr;  // null: the host does not ask
    int32_t step = 1;
    uint8_t* chunks = nullptr;  // null: the rows only
    ptrdiff_t chunk_step = 0;
    int32_t chunk_count = 0;  // chunks of a row: the width rounded up to kChangeChunk
    // The host reads the call's result only in the chunks marked (it takes
    // its own picture for the others): the call then need not write the
    // others at all, and they hold anything. Only with `chunks`.
    bool marked_chunks_read = false;

    // Every pixel of the row may have changed.
    void Mark(int32_t row) const {
        if (flags == nullptr) return;
        flags[static_cast<ptrdiff_t>(row) * step] = 1;
        if (chunks != nullptr) std::fill_n(chunks + static_cast<ptrdiff_t>(row) * chunk_step, chunk_count, 1);
    }
    void MarkAll(int32_t rows) const {
        for (int32_t r = 0; r < rows; ++r) Mark(r);
    }
    // The chunk flags of a row (null without them), for a pass that sets
    // them itself; it then marks the row with MarkRowOfChunks.
    uint8_t* ChunksOf(int32_t row) const {
        return chunks == nullptr ? nullptr : chunks + static_cast<ptrdiff_t>(row) * chunk_step;
    }
    // The row may have changed, in the chunks marked through ChunksOf (or,
    // without chunk flags, anywhere).
    void MarkRowOfChunks(int32_t row) const {
        if (chunks == nullptr) return Mark(row);
        if (flags != nullptr) flags[static_cast<ptrdiff_t>(row) * step] = 1;
    }
    bool RowMarked(int32_t row) const { return flags != nullptr && flags[static_cast<ptrdiff_t>(row) * step] != 0; }
    // Columns [from, to) of the row may have changed.
    void MarkColumns(int32_t row, int32_t from, int32_t to) const {
        if (flags == nullptr || from >= to) return;
        flags[static_cast<ptrdiff_t>(row) * step] = 1;
        if (chunks == nullptr) return;
        uint8_t* const row_chunks = chunks + static_cast<ptrdiff_t>(row) * chunk_step;
        const int32_t last = std::min(chunk_count - 1, (to - 1) / kChangeChunk);
        for (int32_t c = std::max(from, 0) / kChangeChunk; c <= last; ++c) row_chunks[c] = 1;
    }
};
