/*
 * Feeds DetectComb frames whose columns are all alike and checks both its results: the returned
 * number of combed pixels and the map it draws on request. Each case gives one column of lumas,
 * which FrameOfColumns widens into an image, and states the hits and the map lumas for that
 * column. The input image must come through unchanged, and the map must keep its chroma. Further
 * tests cover the strict comparison with the level and frames without rows or columns.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "tests/named_case.h"
#include "tests/test_image.h"
#include "tests/thresholds_for_test.h"

namespace {

using Column = std::vector<int16_t>;

constexpr int32_t kWidth = 2;
// This value appears in no expected map, so a row left unwritten is told apart from one set to 0.
constexpr int16_t kMapBefore = 999;

// Every column of the frame holds the same lumas.
TestImage FrameOfColumns(const Column& column) {
    LumaRows rows;
    for (int16_t y : column) rows.push_back(std::vector<int16_t>(kWidth, y));
    return ImageFromLumas(rows, 3, 4);
}

// Inner rows get a profile of plus or minus 2 x (a - b): 100 and 400 give 2 x 100 - 400 - 400 =
// -600 and, one row on, 600.
Column Alternating(int16_t a, int16_t b, size_t rows) {
    Column column;
    for (size_t r = 0; r < rows; ++r) column.push_back(r % 2 == 0 ? a : b);
    return column;
}

struct CombCase : NamedCase {
    int32_t comb_strength;  // "ｲﾝﾀｰLv": comb_level = x 15
    Column column;
    // A hit needs five consecutive profile rows, centred on it, that alternate in sign and each
    // exceed comb_level in magnitude. The profile needs a row above and below, so hits lie in rows
    // 3 to height - 4: nine rows allow 3, 4 and 5, seven allow only row 3, and six allow none.
    int32_t hits_per_column;
    // Holds the magnitude of the profile at a hit and 0 in every other row, so 100 and 401
    // alternating give 602. A profile of -32768, whose magnitude a 16-bit luma cannot hold, is no
    // hit, while -32767 gives 32767.
    Column map;  // expected map luma, the same in every column
};

class DetectCombCase : public testing::TestWithParam<CombCase> {};

TEST_P(DetectCombCase, CountsAndMapsTheHits) {
    const CombCase& c = GetParam();
    const Thresholds thresholds = ThresholdsFor(30, c.comb_strength);
    TestImage image = FrameOfColumns(c.column);
    const TestImage image_before = image;
    TestImage map = FrameOfColumns(Column(c.column.size(), kMapBefore));
    const TestImage map_before = map;
    FrameProcInfo info = FrameOf(image, map);

    // The run without the map comes first, because the check that the map is untouched must
    // precede the call that writes it. The count must be the same either way.
    EXPECT_EQ(DetectComb(&info, image.data(), map.data(), false, thresholds),
              c.hits_per_column * kWidth);
    EXPECT_TRUE(SameBuffer(map_before, map)) << "without display_map the map is not touched";

    EXPECT_EQ(DetectComb(&info, image.data(), map.data(), true, thresholds),
              c.hits_per_column * kWidth);
    EXPECT_EQ(Lumas(map), Lumas(FrameOfColumns(c.map)));
    EXPECT_TRUE(OnlyLumaChanged(map_before, map));
    EXPECT_TRUE(SameBuffer(image_before, image));
}

const CombCase kCombCases[] = {
    {"RowsAlternating300ApartStayBelowTheLevel", 40, Alternating(100, 400, 9), 0, Column(9, 0)},
    {"RowsAlternating301ApartHitInRows3To5", 40, Alternating(100, 401, 9), 3,
     {0, 0, 0, 602, 602, 602, 0, 0, 0}},
    {"EveryRowFrom3ToHeightMinus4Hits", 40, Alternating(1000, 0, 11), 5,
     {0, 0, 0, 2000, 2000, 2000, 2000, 2000, 0, 0, 0}},
    // 2 x 20000 = 40000 is stored as -25536: the map shows the wrapped magnitude.
    {"ProfileWrapsTo16Bits", 40, Alternating(-10000, 10000, 9), 3,
     {0, 0, 0, 25536, 25536, 25536, 0, 0, 0}},
    // Profile -2000, 17384, -32768, 17384, -2000 (a column of 7 rows).
    {"FilteredMinus32768IsNeitherCountedNorMarked", 40, {1000, 0, 1000, -15384, 1000, 0, 1000}, 0,
     Column(7, 0)},
    // Profile -2001, 17385, -32767, 17383, -2000.
    {"FilteredMinus32767IsAHit", 40, {1000, 0, 1001, -15383, 1000, 0, 1000}, 1,
     {0, 0, 0, 32767, 0, 0, 0}},
    // Each tap must exceed comb_level: the profile is -600 at row 7, 2000 in
    // magnitude elsewhere, so no hit may use row 7 in any tap.
    {"ProfileOfExactlyTheLevelBreaksTheAlternation", 40,
     {0, 0, 2000, 2000, 4000, 4000, 6000, 6000, 6600, 5200, 5800, 4400, 5000, 3600, 4200}, 4,
     {0, 0, 0, 2000, 2000, 0, 0, 0, 0, 0, 2000, 2000, 0, 0, 0}},
    {"LevelZeroCountsNoFlatRow", 0, Column(9, 500), 0, Column(9, 0)},
    {"LevelZeroCountsAnyAlternation", 0, Alternating(0, 1, 9), 3, {0, 0, 0, 2, 2, 2, 0, 0, 0}},
    {"OneRow", 40, {5000}, 0, {0}},
    {"TwoRows", 40, Alternating(0, 5000, 2), 0, Column(2, 0)},
    {"ThreeRows", 40, Alternating(0, 5000, 3), 0, Column(3, 0)},
    {"FourRows", 40, Alternating(0, 5000, 4), 0, Column(4, 0)},
    {"FiveRows", 40, Alternating(0, 5000, 5), 0, Column(5, 0)},
    {"SixRows", 40, Alternating(0, 5000, 6), 0, Column(6, 0)},
    {"SevenRows", 40, Alternating(0, 5000, 7), 1, {0, 0, 0, 10000, 0, 0, 0}},
};

INSTANTIATE_TEST_SUITE_P(Cases, DetectCombCase, testing::ValuesIn(kCombCases), CaseName());

TEST(DetectComb, LevelIsStrict) {
    TestImage image = FrameOfColumns(Alternating(100, 400, 9));  // |P| = 600
    TestImage map = image;
    FrameProcInfo info = FrameOf(image, map);
    // comb_level 585, then 600
    EXPECT_EQ(DetectComb(&info, image.data(), map.data(), false, ThresholdsFor(30, 39)),
              3 * kWidth);
    EXPECT_EQ(DetectComb(&info, image.data(), map.data(), false, ThresholdsFor(30, 40)), 0);
}

struct EmptyFrame : NamedCase {
    int32_t width;
    int32_t height;
};

class DetectCombEmptyFrame : public testing::TestWithParam<EmptyFrame> {};

// No rows or no columns: nothing is read (the image is null) or written.
TEST_P(DetectCombEmptyFrame, CountsNothingAndTouchesNothing) {
    TestImage map = FlatImage(3, 4, PixelYC{kMapBefore, 3, 4});
    const TestImage map_before = map;
    FrameProcInfo info = FrameOf(map, map);
    // The map keeps its real 3 x 4 pixels and only the record claims an empty size, so a stray
    // write lands in memory the test compares.
    info.width = GetParam().width;
    info.height = GetParam().height;

    EXPECT_EQ(DetectComb(&info, nullptr, map.data(), true, ThresholdsFor(30, 0)), 0);
    EXPECT_TRUE(SameBuffer(map_before, map));
}

INSTANTIATE_TEST_SUITE_P(Sizes, DetectCombEmptyFrame,
                         testing::Values(EmptyFrame{{"WidthZero"}, 0, 4},
                                         EmptyFrame{{"WidthNegative"}, -1, 4},
                                         EmptyFrame{{"HeightZero"}, 3, 0},
                                         EmptyFrame{{"HeightNegative"}, 3, -2},
                                         EmptyFrame{{"BothZero"}, 0, 0}),
                         CaseName());

}  // namespace
