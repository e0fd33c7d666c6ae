#pragma once

#include <cstddef>
#include <cstdint>

#include "host/pixel_yc.h"

// Which of the filter's luma changes are repairs. The filter sets luma below
// black (negative on its scale) to black (0) in the rows it examines; such a
// lift is no repair of a dropout, and a host that keeps footroom writes the
// input value back.

constexpr bool IsFootroomLift(const PixelYC& input, const PixelYC& output) {
    return input.y < 0 && output.y == 0;
}

// The luma changed, and a footroom lift only counts when `lifts_are_repairs`.
constexpr bool IsRepair(const PixelYC& input, const PixelYC& output, bool lifts_are_repairs) {
    return output.y != input.y && (lifts_are_repairs || !IsFootroomLift(input, output));
}

// Settles the filter's `output` against its `input`: with `keep_footroom`
// the input luma goes back wherever the filter only lifted it to black.
// Returns the luma samples repaired.
int64_t SettleRepairs(const PixelYC* input, PixelYC* output, size_t pixels, bool keep_footroom,
                      bool lifts_are_repairs);
