#pragma once

#include <cstdint>
#include <vector>

#include "engine/neighbour_frame.h"

// One whole-pixel displacement: the block of the current picture at (x, y)
// is matched by the neighbour picture's block at (x + dx, y + dy). It is the
// block shift through which the filter can read the neighbour.
using MotionVector = BlockShift;

// A vector left to be found (kShiftNotFound).
inline constexpr MotionVector kVectorNotFound = kShiftNotFound;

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

// The field as the filter reads a neighbour through it (while the field
// lives); with `find`, vectors not found yet are found by find(context, ...)
// when first read.
inline BlockShifts ShiftsOf(const MotionField& field, BlockShifts::Find find = nullptr, const void* context = nullptr) {
    return {field.block, field.columns, field.rows, field.vectors.data(), find, context};
}
