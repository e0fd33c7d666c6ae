#pragma once

#include <algorithm>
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

// The repairs of a picture or a part of one. A streak is a run of repaired
// luma samples side by side in one row.
struct RepairCounts {
    int64_t samples = 0;
    int64_t streaks = 0;
    int64_t longest_streak = 0;  // in samples

    void AddStreak(int64_t length) {
        samples += length;
        ++streaks;
        longest_streak = std::max(longest_streak, length);
    }
    RepairCounts& operator+=(const RepairCounts& other) {
        samples += other.samples;
        streaks += other.streaks;
        longest_streak = std::max(longest_streak, other.longest_streak);
        return *this;
    }
    bool operator==(const RepairCounts&) const = default;
};

// Settles the filter's `output` against its `input` (both `rows` rows of
// `width` pixels, rows `width` apart): with `keep_footroom` the input luma
// goes back wherever the filter only lifted it to black. Returns the repairs.
RepairCounts SettleRepairs(const PixelYC* input, PixelYC* output, size_t width, size_t rows, bool keep_footroom,
                           bool lifts_are_repairs);
