#pragma once

#include <cstdint>
#include <vector>

// One whole-pixel displacement: the block of the current picture at (x, y)
// is matched by the neighbour picture's block at (x + dx, y + dy).
struct MotionVector {
    int32_t dx = 0;
    int32_t dy = 0;
    friend bool operator==(const MotionVector&, const MotionVector&) = default;
};

// A vector for every block of a picture, row by row. Blocks are `block`
// pixels square; those of the last column and row are cut at the picture's
// edge.
struct MotionField {
    int32_t block = 8;
    int32_t columns = 0;
    int32_t rows = 0;
    std::vector<MotionVector> vectors;

    MotionVector& At(int32_t column, int32_t row) { return vectors[static_cast<size_t>(row) * columns + column]; }
    const MotionVector& At(int32_t column, int32_t row) const {
        return vectors[static_cast<size_t>(row) * columns + column];
    }
};
