/*
 * Builds test frames inside larger buffers, reads their lumas back and compares buffers before and
 * after a pass. ImageFromLumas fills the whole buffer with kSentinel and then writes the frame
 * area; CompareBuffers later walks the whole buffer, so a write past the frame shows as a changed
 * sentinel. A test copies its image before the call and hands copy and result to OnlyLumaChanged
 * or SameBuffer.
 */
#include "tests/test_image.h"

#include <string>

TestImage ImageFromLumas(const LumaRows& rows, int16_t cb, int16_t cr) {
    TestImage image;
    image.height = static_cast<int32_t>(rows.size());
    image.width = rows.empty() ? 0 : static_cast<int32_t>(rows.front().size());
    image.max_width = image.width + kExtraColumns;
    image.max_height = image.height + kExtraRows;
    image.pixels.assign(
        static_cast<size_t>(image.max_width) * static_cast<size_t>(image.max_height), kSentinel);
    for (int32_t r = 0; r < image.height; ++r) {
        // The width comes from the first row, so at() throws on a later row that is shorter
        // instead of reading past its end. A frame 4 wide and 3 high lies in a buffer of 7 x 5.
        for (int32_t c = 0; c < image.width; ++c) image.at(r, c) = PixelYC{rows[r].at(c), cb, cr};
    }
    return image;
}

TestImage FlatImage(int32_t width, int32_t height, PixelYC pixel) {
    LumaRows rows(static_cast<size_t>(height),
                  std::vector<int16_t>(static_cast<size_t>(width), pixel.y));
    return ImageFromLumas(rows, pixel.cb, pixel.cr);
}

LumaRows Lumas(const TestImage& image) {
    LumaRows rows(static_cast<size_t>(image.height));
    for (int32_t r = 0; r < image.height; ++r) {
        for (int32_t c = 0; c < image.width; ++c) rows[r].push_back(image.at(r, c).y);
    }
    return rows;
}

namespace {

testing::AssertionResult CompareBuffers(const TestImage& before, const TestImage& after,
                                        bool frame_luma_may_change) {
    // Equal sizes are required before the loop, since both buffers are walked with the bounds of
    // `before`.
    if (before.pixels.size() != after.pixels.size()) {
        return testing::AssertionFailure() << "buffer size changed";
    }
    for (int32_t r = 0; r < before.max_height; ++r) {
        for (int32_t c = 0; c < before.max_width; ++c) {
            const PixelYC& b = before.at(r, c);
            const PixelYC& a = after.at(r, c);
            const bool inside = r < before.height && c < before.width;
            const bool luma_may_change = inside && frame_luma_may_change;
            if (a.cb != b.cb || a.cr != b.cr || (!luma_may_change && a.y != b.y)) {
                return testing::AssertionFailure()
                       << "pixel (row " << r << ", column " << c << ")"
                       << (inside ? " inside" : " outside") << " the frame area changed from {"
                       << b.y << ", " << b.cb << ", " << b.cr << "} to {" << a.y << ", " << a.cb
                       << ", " << a.cr << "}";
            }
        }
    }
    return testing::AssertionSuccess();
}

}  // namespace

testing::AssertionResult OnlyLumaChanged(const TestImage& before, const TestImage& after) {
    return CompareBuffers(before, after, true);
}

testing::AssertionResult SameBuffer(const TestImage& before, const TestImage& after) {
    return CompareBuffers(before, after, false);
}

FrameProcInfo FrameOf(TestImage& edit, TestImage& temp) {
    // The record keeps raw pointers into both pixel vectors, so the images have to outlive it and
    // must not be resized meanwhile. The sizes come from `edit` alone, so `temp` needs the same
    // dimensions.
    FrameProcInfo info{};
    info.edit_image = edit.data();
    info.temp_image = temp.data();
    info.width = edit.width;
    info.height = edit.height;
    info.max_width = edit.max_width;
    info.max_height = edit.max_height;
    info.frame = 0;
    info.frame_count = 1;
    return info;
}
