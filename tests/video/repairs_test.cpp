#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "video/luma_repairs.h"
#include "video/repair_paint.h"

// So that a failed comparison prints the counts.
void PrintTo(const RepairCounts& counts, std::ostream* out) {
    *out << counts.samples << " samples, " << counts.streaks << " streaks, longest " << counts.longest_streak;
}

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
    EXPECT_EQ(SettleRepairs(input.data(), output.data(), input.size(), 1, false, true).samples, repairs_with_lifts);
    EXPECT_EQ(SettleRepairs(input.data(), output.data(), input.size(), 1, false, false).samples, repairs);
    EXPECT_EQ(SettleRepairs(input.data(), kept.data(), input.size(), 1, true, true).samples, repairs);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(output[20 + i].y, cases[i].output) << i;
        EXPECT_EQ(kept[20 + i].y, cases[i].kept) << i;
    }
}

// Streaks are runs of repaired samples within a row: a run ends at the end
// of its row, and goes on across the chunks that are compared at once.
TEST(LumaRepairs, CountsEachRunOfRepairsInARowAsOneStreak) {
    struct StreakCase {
        const char* name;
        size_t width;
        size_t rows;
        std::vector<std::pair<size_t, size_t>> repaired;  // [first, end) pixel ranges of the picture
        RepairCounts counts;
    };
    const StreakCase cases[] = {
        {"none", 100, 2, {}, {0, 0, 0}},
        {"one pixel", 100, 1, {{7, 8}}, {1, 1, 1}},
        {"two runs in a row", 100, 1, {{3, 9}, {10, 12}}, {8, 2, 6}},
        {"across a chunk's end", 200, 1, {{60, 70}}, {10, 1, 10}},
        {"to a chunk's end, then untouched", 200, 1, {{56, 64}}, {8, 1, 8}},
        {"across three chunks", 200, 1, {{10, 190}}, {180, 1, 180}},
        {"from one row's end into the next", 50, 3, {{45, 55}}, {10, 2, 5}},
        {"a whole row", 70, 3, {{70, 140}}, {70, 1, 70}},
        {"narrow rows", 3, 4, {{0, 12}}, {12, 4, 3}},
    };
    for (const StreakCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<PixelYC> input(c.width * c.rows, PixelYC{300, 0, 0});
        std::vector<PixelYC> output = input;
        for (const auto& [first, end] : c.repaired) {
            for (size_t i = first; i < end; ++i) output[i].y = 900;
        }
        EXPECT_EQ(SettleRepairs(input.data(), output.data(), c.width, c.rows, true, false), c.counts);
    }
}

// A 5 x 3 picture in 4:2:0 blocks (2 x 2, the last column and row partial):
// a block is painted whole when one of its pixels was repaired. With the
// fields' own chroma rows, rows 0 and 2 share chroma row 0 and row 1 has
// chroma row 1 alone.
TEST(RepairPaint, PaintsTheChromaOfEveryBlockHoldingARepairAndNothingElse) {
    constexpr int32_t kWidth = 5;
    constexpr int32_t kHeight = 3;
    struct PaintCase {
        int shift_x, shift_y;
        ChromaRows rows;
        bool lifts_are_repairs;
        std::vector<int> painted;  // pixel indices
    };
    // Pixel 6 (row 1, column 1) repaired, pixel 14 (row 2, column 4) lifted to black.
    const PaintCase cases[] = {
        {1, 1, ChromaRows::kFrame, false, {0, 1, 5, 6}},
        {1, 1, ChromaRows::kFrame, true, {0, 1, 5, 6, 14}},
        {1, 1, ChromaRows::kFields, true, {4, 5, 6, 14}},
        {1, 0, ChromaRows::kFrame, false, {5, 6}},
        {1, 0, ChromaRows::kFields, false, {5, 6}},
        {0, 0, ChromaRows::kFrame, true, {6, 14}},
    };
    for (const PaintCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.shift_x) + "," + std::to_string(c.shift_y) +
                     (c.rows == ChromaRows::kFields ? " fields" : "") + (c.lifts_are_repairs ? " lifts" : ""));
        std::vector<PixelYC> input(kWidth * kHeight, PixelYC{500, -7, 9});
        input[14].y = -20;
        std::vector<PixelYC> output = input;
        output[6].y = 800;
        output[14].y = 0;
        PaintRepairs(input.data(), output.data(), kWidth, kHeight, c.shift_x, c.shift_y, c.rows, c.lifts_are_repairs);
        for (int i = 0; i < kWidth * kHeight; ++i) {
            const bool painted = std::find(c.painted.begin(), c.painted.end(), i) != c.painted.end();
            EXPECT_EQ(output[i].cb, painted ? kRepairPaintCb : -7) << i;
            EXPECT_EQ(output[i].cr, painted ? kRepairPaintCr : 9) << i;
            EXPECT_EQ(output[i].y, i == 6 ? 800 : i == 14 ? 0 : 500) << i;
        }
    }
}

}  // namespace
