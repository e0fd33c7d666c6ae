#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "host/frame_proc_info.h"
#include "host/pixel_yc.h"

// A frame image inside a larger host buffer: max_width > width and
// max_height > height, every pixel outside the frame area holding a sentinel,
// so that a test sees any write that strays from the frame.
struct TestImage {
    int32_t width = 0;
    int32_t height = 0;
    int32_t max_width = 0;
    int32_t max_height = 0;
    std::vector<PixelYC> pixels;

    PixelYC* data() { return pixels.data(); }
    const PixelYC* data() const { return pixels.data(); }
    PixelYC& at(int32_t row, int32_t column) { return pixels[Index(row, column)]; }
    const PixelYC& at(int32_t row, int32_t column) const { return pixels[Index(row, column)]; }

 private:
    size_t Index(int32_t row, int32_t column) const {
        return static_cast<size_t>(row) * static_cast<size_t>(max_width) +
               static_cast<size_t>(column);
    }
};

using LumaRows = std::vector<std::vector<int16_t>>;

inline constexpr PixelYC kSentinel{-7777, 1111, -1111};
inline constexpr int32_t kExtraColumns = 3;
inline constexpr int32_t kExtraRows = 2;

// A width x height frame (from the rows of lumas; every row as long as the
// first) with the given chroma everywhere in the frame area.
TestImage ImageFromLumas(const LumaRows& rows, int16_t cb = 0, int16_t cr = 0);

// A width x height frame of one pixel value (height at least 1).
TestImage FlatImage(int32_t width, int32_t height, PixelYC pixel);

// The lumas of the frame area, row by row.
LumaRows Lumas(const TestImage& image);

// Nothing changed from `before` but luma inside the frame area.
testing::AssertionResult OnlyLumaChanged(const TestImage& before, const TestImage& after);

// Every pixel of the buffer, inside and outside the frame area, is the same.
testing::AssertionResult SameBuffer(const TestImage& before, const TestImage& after);

// The frame record for a frame at `edit` with `temp` as the second buffer.
FrameProcInfo FrameOf(TestImage& edit, TestImage& temp);
