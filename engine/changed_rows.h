#pragma once

#include <cstddef>
#include <cstdint>

// Which rows of a frame call's result may differ from the picture it was
// given, for a host that settles and stores only those: a row left unmarked
// comes back exactly as it went in (a marked one may too). Row r's flag is
// flags[r × step]; the frame call sets the flags of the rows it may have
// changed to 1 and leaves the others as the host set them.
struct ChangedRows {
    uint8_t* flags = nullptr;  // null: the host does not ask
    int32_t step = 1;

    void Mark(int32_t row) const {
        if (flags != nullptr) flags[static_cast<ptrdiff_t>(row) * step] = 1;
    }
    void MarkAll(int32_t rows) const {
        for (int32_t r = 0; r < rows; ++r) Mark(r);
    }
};
