#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "tests/test_image.h"
#include "tests/thresholds_for_test.h"

namespace {

using Column = std::vector<int16_t>;

constexpr int32_t kWidth = 2;
constexpr int16_t kMapBefore = 999;

// Every column of the frame holds the same lumas.
TestImage FrameOfColumns(const Column& column) {
    LumaRows rows;
    for (int16_t y : column) rows.push_back(std::vector<int16_t>(kWidth, y));
    return ImageFromLumas(rows, 3, 4);
}

Column Alternating(int16_t a, int16_t b, size_t rows) {
    Column column;
    for (size_t r = 0; r < rows; ++r) column.push_back(r % 2 == 0 ? a : b);
    return column;
}

struct CombCase {
    std::string name;
    Column column;
    int32_t hits_per_column;
    Column map;  // expected map luma, the same in every column
};

class DetectCombCase : public testing::TestWithParam<CombCase> {};

TEST_P(DetectCombCase, CountsAndMapsTheHits) {
    const CombCase& c = GetParam();
    UpdateThresholds(30, 40);  // comb_level 600
    TestImage image = FrameOfColumns(c.column);
    const TestImage image_before = image;
    TestImage map = FrameOfColumns(Column(c.column.size(), kMapBefore));
    const TestImage map_before = map;
    FrameProcInfo info = FrameOf(image, map);

    EXPECT_EQ(DetectComb(&info, image.data(), map.data(), false), c.hits_per_column * kWidth);
    EXPECT_TRUE(SameBuffer(map_before, map)) << "without display_map the map is not touched";

    EXPECT_EQ(DetectComb(&info, image.data(), map.data(), true), c.hits_per_column * kWidth);
    EXPECT_EQ(Lumas(map), Lumas(FrameOfColumns(c.map)));
    EXPECT_TRUE(OnlyLumaChanged(map_before, map));
    EXPECT_TRUE(SameBuffer(image_before, image));
}

const CombCase kCombCases[] = {
    {"RowsAlternating300ApartStayBelowTheLevel", Alternating(100, 400, 9), 0, Column(9, 0)},
    {"RowsAlternating301ApartHitInRows3To5", Alternating(100, 401, 9), 3,
     {0, 0, 0, 602, 602, 602, 0, 0, 0}},
    {"EveryRowFrom3ToHeightMinus4Hits", Alternating(1000, 0, 11), 5,
     {0, 0, 0, 2000, 2000, 2000, 2000, 2000, 0, 0, 0}},
    // 2 x 20000 = 40000 is stored as -25536: the map shows the wrapped magnitude.
    {"ProfileWrapsTo16Bits", Alternating(-10000, 10000, 9), 3,
     {0, 0, 0, 25536, 25536, 25536, 0, 0, 0}},
    // Profile -2000, 17384, -32768, 17384, -2000 (a column of 7 rows).
    {"FilteredMinus32768IsNeitherCountedNorMarked", {1000, 0, 1000, -15384, 1000, 0, 1000}, 0,
     Column(7, 0)},
    // Profile -2001, 17385, -32767, 17383, -2000.
    {"FilteredMinus32767IsAHit", {1000, 0, 1001, -15383, 1000, 0, 1000}, 1,
     {0, 0, 0, 32767, 0, 0, 0}},
    {"OneRow", {5000}, 0, {0}},
    {"TwoRows", Alternating(0, 5000, 2), 0, Column(2, 0)},
    {"ThreeRows", Alternating(0, 5000, 3), 0, Column(3, 0)},
    {"FourRows", Alternating(0, 5000, 4), 0, Column(4, 0)},
    {"FiveRows", Alternating(0, 5000, 5), 0, Column(5, 0)},
    {"SixRows", Alternating(0, 5000, 6), 0, Column(6, 0)},
    {"SevenRows", Alternating(0, 5000, 7), 1, {0, 0, 0, 10000, 0, 0, 0}},
};

INSTANTIATE_TEST_SUITE_P(Cases, DetectCombCase, testing::ValuesIn(kCombCases),
                         [](const auto& test) { return test.param.name; });

TEST(DetectComb, LevelIsStrictAndFollowsFilterUpdate) {
    TestImage image = FrameOfColumns(Alternating(100, 400, 9));  // |P| = 600
    TestImage map = image;
    FrameProcInfo info = FrameOf(image, map);
    UpdateThresholds(30, 39);  // comb_level 585
    EXPECT_EQ(DetectComb(&info, image.data(), map.data(), false), 3 * kWidth);
    UpdateThresholds(30, 40);  // comb_level 600
    EXPECT_EQ(DetectComb(&info, image.data(), map.data(), false), 0);
}

struct EmptyFrame {
    int32_t width;
    int32_t height;
};

class DetectCombEmptyFrame : public testing::TestWithParam<EmptyFrame> {};

// No rows or no columns: nothing is read (the image is null) or written.
TEST_P(DetectCombEmptyFrame, CountsNothingAndTouchesNothing) {
    UpdateThresholds(30, 0);
    TestImage map = FlatImage(3, 4, PixelYC{kMapBefore, 3, 4});
    const TestImage map_before = map;
    FrameProcInfo info = FrameOf(map, map);
    info.width = GetParam().width;
    info.height = GetParam().height;

    EXPECT_EQ(DetectComb(&info, nullptr, map.data(), true), 0);
    EXPECT_TRUE(SameBuffer(map_before, map));
}

INSTANTIATE_TEST_SUITE_P(Sizes, DetectCombEmptyFrame,
                         testing::Values(EmptyFrame{0, 4}, EmptyFrame{-1, 4}, EmptyFrame{3, 0},
                                         EmptyFrame{3, -2}, EmptyFrame{0, 0}));

}  // namespace
