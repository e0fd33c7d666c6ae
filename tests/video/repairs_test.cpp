#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "video/luma_repairs.h"
#include "video/repair_paint.h"

namespace {

// Input luma, the filter's luma, and whether that is a repair without and
// with lifts counted.
struct LumaCase {
    int16_t input;
    int16_t output;
    bool repair;
    bool repair_with_lifts;
    int16_t kept;  // the luma once footroom is kept
};

TEST(LumaRepairs, OnlyALiftFromBelowBlackToBlackIsPutBackAndNoRepair) {
    const LumaCase cases[] = {
        {100, 100, false, false, 100},  // untouched
        {900, 400, true, true, 400},    // a repair
        {-30, 0, false, true, -30},     // lifted to black
        {-30, 5, true, true, 5},        // repaired from below black
        {-30, -30, false, false, -30},  // left below black
        {0, 0, false, false, 0},
        {40, 0, true, true, 0},         // repaired to black
    };
    std::vector<PixelYC> input;
    std::vector<PixelYC> output;
    int64_t repairs = 0;
    int64_t repairs_with_lifts = 0;
    for (const LumaCase& c : cases) {
        input.push_back({c.input, 11, 12});
        output.push_back({c.output, 11, 12});
        EXPECT_EQ(IsRepair(input.back(), output.back(), false), c.repair) << c.input << " -> " << c.output;
        EXPECT_EQ(IsRepair(input.back(), output.back(), true), c.repair_with_lifts) << c.input << " -> " << c.output;
        repairs += c.repair;
        repairs_with_lifts += c.repair_with_lifts;
    }
    // Past a chunk of untouched pixels, so that the changed ones sit in a chunk of their own.
    input.insert(input.begin(), 20, PixelYC{-5, 1, 2});
    output.insert(output.begin(), 20, PixelYC{-5, 1, 2});
    std::vector<PixelYC> kept = output;
    EXPECT_EQ(SettleRepairs(input.data(), output.data(), input.size(), false, true), repairs_with_lifts);
    EXPECT_EQ(SettleRepairs(input.data(), output.data(), input.size(), false, false), repairs);
    EXPECT_EQ(SettleRepairs(input.data(), kept.data(), input.size(), true, true), repairs);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(output[20 + i].y, cases[i].output) << i;
        EXPECT_EQ(kept[20 + i].y, cases[i].kept) << i;
    }
}

// A 5 x 3 picture in 4:2:0 blocks (2 x 2, the last column and row partial):
// a block is painted whole when one of its pixels was repaired.
TEST(RepairPaint, PaintsTheChromaOfEveryBlockHoldingARepairAndNothingElse) {
    constexpr int32_t kWidth = 5;
    constexpr int32_t kHeight = 3;
    struct PaintCase {
        int shift_x, shift_y;
        bool lifts_are_repairs;
        std::vector<int> painted;  // pixel indices
    };
    // Pixel 6 (row 1, column 1) repaired, pixel 14 (row 2, column 4) lifted to black.
    const PaintCase cases[] = {
        {1, 1, false, {0, 1, 5, 6}},
        {1, 1, true, {0, 1, 5, 6, 14}},
        {1, 0, false, {5, 6}},
        {0, 0, true, {6, 14}},
    };
    for (const PaintCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.shift_x) + "," + std::to_string(c.shift_y) + (c.lifts_are_repairs ? " lifts" : ""));
        std::vector<PixelYC> input(kWidth * kHeight, PixelYC{500, -7, 9});
        input[14].y = -20;
        std::vector<PixelYC> output = input;
        output[6].y = 800;
        output[14].y = 0;
        PaintRepairs(input.data(), output.data(), kWidth, kHeight, c.shift_x, c.shift_y, c.lifts_are_repairs);
        for (int i = 0; i < kWidth * kHeight; ++i) {
            const bool painted = std::find(c.painted.begin(), c.painted.end(), i) != c.painted.end();
            EXPECT_EQ(output[i].cb, painted ? kRepairPaintCb : -7) << i;
            EXPECT_EQ(output[i].cr, painted ? kRepairPaintCr : 9) << i;
            EXPECT_EQ(output[i].y, i == 6 ? 800 : i == 14 ? 0 : 500) << i;
        }
    }
}

}  // namespace
