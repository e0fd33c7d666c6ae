// The repair scorer: which pixels count as repaired, changed or damaged.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tools/repair_score.h"

namespace {

TEST(RepairScore, SplitsPixelsByTheMaskAndTheTolerance) {
    const std::vector<uint8_t> clean = {100, 100, 100, 100, 100, 100, 5, 5};
    const std::vector<uint8_t> mask = {0, 255, 255, 255, 0, 0, 0, 0};
    const std::vector<uint8_t> result = {100, 108, 109, 30, 101, 91, 16, 15};
    RepairTally tally;
    // Pixels 1 to 3 are streak pixels, off by 8, 9 and 70. Of the five clean ones, pixel 0 is
    // untouched, pixel 4 is 1 off and within the tolerance of 8, and pixels 5, 6 and 7 are 9, 11
    // and 10 off and count as damaged. Pixel 6 rises from 5 to the black level 16 and counts as
    // lifted; pixel 7 stops at 15.
    TallyFrame(tally, clean.data(), mask.data(), result.data(), clean.size(), LumaScale{8, 8, 16});
    EXPECT_EQ(tally.frames, 1);
    EXPECT_EQ(tally.streak_pixels, 3);
    EXPECT_EQ(tally.streak_repaired, 1) << "8 off is repaired, 9 off is not";
    EXPECT_EQ(tally.clean_pixels, 5);
    EXPECT_EQ(tally.clean_changed, 4);
    EXPECT_EQ(tally.clean_damaged, 3);
    EXPECT_EQ(tally.clean_lifted, 1) << "below black and now exactly black";
    EXPECT_EQ(tally.clean_lit, 3) << "the clean pixels above black";
    EXPECT_EQ(tally.clean_lit_changed, 2);
    EXPECT_DOUBLE_EQ(tally.squared_error_streaks, 64 + 81 + 4900);
    EXPECT_DOUBLE_EQ(tally.squared_error_clean, 1 + 81 + 121 + 100);
}

TEST(RepairScore, DeepSamplesAreLittleEndianAndScaleTheTolerance) {
    // 10-bit samples 400 (clean) and 432 / 433 (32 and 33 off = 8 and 8.25 on the 8-bit scale).
    const std::vector<uint8_t> clean = {0x90, 0x01, 0x90, 0x01};
    // The mask has one byte a pixel even when the samples take two.
    const std::vector<uint8_t> mask = {255, 255};
    const std::vector<uint8_t> result = {0xb0, 0x01, 0xb1, 0x01};
    RepairTally tally;
    TallyFrame(tally, clean.data(), mask.data(), result.data(), 2, LumaScale{10, 8, 64});
    EXPECT_EQ(tally.streak_repaired, 1);
}

TEST(RepairScore, Psnr) {
    // A mean squared error of a hundredth of the squared peak gives 10 * log10(100) = 20 dB; no
    // error at all gives infinity.
    EXPECT_NEAR(Psnr(255.0 * 255.0 * 4 / 100, 4, 8), 20.0, 1e-9);
    EXPECT_NEAR(Psnr(1023.0 * 1023.0, 1, 10), 0.0, 1e-9);
    EXPECT_TRUE(std::isinf(Psnr(0, 10, 8)));
}

}  // namespace
