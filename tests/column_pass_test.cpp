/*
 * Runs ColumnPass on images one pixel wide, so that a case can spell out its frames as columns of
 * lumas. ColumnImage builds the source, previous and next images from a table entry, the pass runs
 * once, and ColumnLumas reads the results back. A spike is expected in the work image as the
 * negated average of its neighbours, while the source changes only where negative lumas are
 * clamped to zero. Both images are therefore compared, along with their chroma and the end of the
 * profile buffer. A separate test covers a frame without columns.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "tests/named_case.h"
#include "tests/test_image.h"
#include "tests/thresholds_for_test.h"

namespace {

using Lumas1D = std::vector<int16_t>;

// One column of pixels; a single luma stands for every row of the column.
struct ColumnOf {
    Lumas1D y;
    int16_t cb = 0;
    int16_t cr = 0;
};

struct ColumnCase : NamedCase {
    // With 30 on a background of 600, a luma of 750 has a profile of 2 x 750 - 600 - 600 = 300,
    // which does not exceed spike_level and is kept; 751 gives 302 and is marked.
    int32_t threshold;  // "しきい値": still_level = x 2, spike_level = x 10
    // In field mode a row's neighbours lie two rows away, in its own field, and only peaks are
    // marked: 449 between rows of 600 has a profile of -302 and stays, though frame mode marks it.
    bool field_mode;
    ColumnOf source;
    // Being still against either neighbour frame is enough to keep a pixel. The motion needed for
    // a mark may come from a different component for each frame: with equal lumas, cb 200 away
    // from the previous frame and cr 200 away from the next is enough, and 199 is not.
    ColumnOf prev;
    ColumnOf next;
    // A mark is the negated average: a peak of 500 between rows of 100 becomes -100. The average
    // truncates toward zero, so neighbours 0 and -3 give -1 and the mark is then +1.
    Lumas1D work;                         // expected lumas of the work image
    // The pass clamps negative lumas in the source itself, but the spike and still tests go by the
    // luma before the clamp. In MotionAfterTheClamp, -250 between rows of 100 has a profile of
    // -700; from the clamped 0 it would be -200, within spike_level 300. The motion test then
    // compares the clamped 0 with -400. An empty optional, written {}, stands for an unchanged
    // source.
    std::optional<Lumas1D> source_after;  // expected source lumas, if not unchanged
};

TestImage ColumnImage(const ColumnOf& column, size_t rows) {
    LumaRows luma_rows;
    // The row count comes from the source, so a neighbour column with several lumas but too few
    // rows makes at() throw instead of reading past its end.
    for (size_t r = 0; r < rows; ++r) {
        luma_rows.push_back({column.y.size() == 1 ? column.y[0] : column.y.at(r)});
    }
    return ImageFromLumas(luma_rows, column.cb, column.cr);
}

Lumas1D ColumnLumas(const TestImage& image) {
    Lumas1D lumas;
    for (const auto& row : Lumas(image)) lumas.push_back(row.at(0));
    return lumas;
}

class ColumnPassCase : public testing::TestWithParam<ColumnCase> {};

TEST_P(ColumnPassCase, MarksExactlyTheSpikesAndClampsTheExaminedRows) {
    const ColumnCase& c = GetParam();
    const Thresholds thresholds = ThresholdsFor(c.threshold, 40);
    const size_t rows = c.source.y.size();
    TestImage source = ColumnImage(c.source, rows);
    TestImage work = source;
    // Filled with the sentinel so that a pixel the pass does not write is not mistaken for one it
    // copied from the source.
    work.pixels.assign(work.pixels.size(), kSentinel);
    const TestImage prev = ColumnImage(c.prev, rows);
    const TestImage next = ColumnImage(c.next, rows);
    const TestImage source_before = source;
    TestImage work_expected = source;
    constexpr int16_t kGuard = 12345;
    // The profile has one entry per row; the two guards behind it show a write past its end.
    std::vector<int16_t> profile(rows + 2, kGuard);

    FrameProcInfo info = FrameOf(source, work);
    // The line step is 2 in field mode. Clamping starts one step in from the top and bottom,
    // marking two steps in: of nine rows in field mode, a negative row 3 is clamped but a peak
    // there is kept, and only row 4 can be marked.
    ColumnPass(&info, prev.data(), next.data(), profile.data(), c.field_mode ? 2 : 1, c.field_mode,
               thresholds);

    EXPECT_EQ(ColumnLumas(work), c.work);
    EXPECT_EQ(ColumnLumas(source), c.source_after.value_or(c.source.y));
    EXPECT_TRUE(OnlyLumaChanged(source_before, source));
    EXPECT_TRUE(OnlyLumaChanged(work_expected, work)) << "the work image takes the source chroma";
    EXPECT_EQ(profile[rows], kGuard);
    EXPECT_EQ(profile[rows + 1], kGuard);
}

// "しきい値" 30 (still_level 60, spike_level 300) unless a case says otherwise.
const ColumnCase kColumnCases[] = {
    {"WorkedExamplePeak", 30, false, {{100, 100, 100, 500, 100, 100, 100}}, {{100}}, {{100}},
     {100, 100, 100, -100, 100, 100, 100}, {}},
    {"WorkedExampleDip", 30, false, {{400, 400, 400, 0, 400, 400, 400}}, {{400}}, {{400}},
     {400, 400, 400, -400, 400, 400, 400}, {}},
    {"FieldModeNeverMarksADip", 30, true, {{400, 400, 400, 400, 0, 400, 400, 400, 400}}, {{400}},
     {{400}}, {400, 400, 400, 400, 0, 400, 400, 400, 400}, {}},

    // A flat background of 600 and a chroma that shows motion against both
    // neighbours, so that only the spike test decides.
    {"PeakOfExactlySpikeLevelIsKept", 30, false, {{600, 600, 600, 750, 600, 600, 600}, 200},
     {{600}}, {{600}}, {600, 600, 600, 750, 600, 600, 600}, {}},
    {"PeakOneAboveSpikeLevelIsMarked", 30, false, {{600, 600, 600, 751, 600, 600, 600}, 200},
     {{600}}, {{600}}, {600, 600, 600, -600, 600, 600, 600}, {}},
    {"DipOneAboveSpikeLevelIsMarked", 30, false, {{600, 600, 600, 449, 600, 600, 600}, 200},
     {{600}}, {{600}}, {600, 600, 600, -600, 600, 600, 600}, {}},
    {"FieldModePeakOneAboveSpikeLevelIsMarked", 30, true,
     {{600, 600, 600, 600, 751, 600, 600, 600, 600}, 200}, {{600}}, {{600}},
     {600, 600, 600, 600, -600, 600, 600, 600, 600}, {}},
    {"FieldModePeakOfExactlySpikeLevelIsKept", 30, true,
     {{600, 600, 600, 600, 750, 600, 600, 600, 600}, 200}, {{600}}, {{600}},
     {600, 600, 600, 600, 750, 600, 600, 600, 600}, {}},
    {"FieldModeDipOneAboveSpikeLevelIsKept", 30, true,
     {{600, 600, 600, 600, 449, 600, 600, 600, 600}, 200}, {{600}}, {{600}},
     {600, 600, 600, 600, 449, 600, 600, 600, 600}, {}},
    {"ThresholdZeroTakesAnyNonzeroProfile", 0, false, {{100, 100, 100, 101, 100, 100, 100}, 200},
     {{100}}, {{100}}, {100, 100, 100, -100, 100, 100, 100}, {}},

    // Still test on the luma before the clamp, motion test after it.
    {"DifferenceOfExactlyStillLevelIsNotStill", 30, false,
     {{100, 100, 100, -260, 100, 100, 100}}, {{-200}}, {{-200}},
     {100, 100, 100, -100, 100, 100, 100}, {{100, 100, 100, 0, 100, 100, 100}}},
    {"StillBeforeTheClamp", 30, false, {{100, 100, 100, -250, 100, 100, 100}}, {{-220}}, {{-220}},
     {100, 100, 100, 0, 100, 100, 100}, {{100, 100, 100, 0, 100, 100, 100}}},
    {"MotionAfterTheClamp", 30, false, {{100, 100, 100, -250, 100, 100, 100}}, {{-400}}, {{-400}},
     {100, 100, 100, -100, 100, 100, 100}, {{100, 100, 100, 0, 100, 100, 100}}},
    {"MovingWithoutMotionAfterTheClamp", 30, false, {{100, 100, 100, -250, 100, 100, 100}},
     {{100}}, {{100}}, {100, 100, 100, 0, 100, 100, 100}, {{100, 100, 100, 0, 100, 100, 100}}},
    {"StillAgainstThePreviousFrameOnly", 30, false, {{100, 100, 100, -250, 100, 100, 100}},
     {{-220}}, {{-400}}, {100, 100, 100, 0, 100, 100, 100}, {{100, 100, 100, 0, 100, 100, 100}}},
    {"StillAgainstTheNextFrameOnly", 30, false, {{100, 100, 100, -250, 100, 100, 100}}, {{-400}},
     {{-220}}, {100, 100, 100, 0, 100, 100, 100}, {{100, 100, 100, 0, 100, 100, 100}}},
    {"MotionOf200FromDifferentComponents", 30, false,
     {{100, 100, 100, 500, 100, 100, 100}, 200, 200}, {{500}, 0, 200}, {{500}, 200, 0},
     {100, 100, 100, -100, 100, 100, 100}, {}},
    {"MotionOf199IsNoMotion", 30, false, {{100, 100, 100, 500, 100, 100, 100}, 199, 199},
     {{500}, 0, 199}, {{500}, 199, 0}, {100, 100, 100, 500, 100, 100, 100}, {}},

    // Rows next to the top and bottom borders are never repaired.
    {"PeakInSecondRowIsKept", 30, false, {{100, 5000, 100, 100, 100, 100, 100}}, {{100}}, {{100}},
     {100, 5000, 100, 100, 100, 100, 100}, {}},
    {"PeakInSecondLastRowIsKept", 30, false, {{100, 100, 100, 100, 100, 5000, 100}}, {{100}},
     {{100}}, {100, 100, 100, 100, 100, 5000, 100}, {}},
    {"FieldModePeakInFourthRowIsKept", 30, true,
     {{100, 100, 100, 5000, 100, 100, 100, 100, 100}}, {{100}}, {{100}},
     {100, 100, 100, 5000, 100, 100, 100, 100, 100}, {}},
    {"FieldModePeakInSixthOfNineRowsIsKept", 30, true,
     {{100, 100, 100, 100, 100, 5000, 100, 100, 100}}, {{100}}, {{100}},
     {100, 100, 100, 100, 100, 5000, 100, 100, 100}, {}},

    // Wide values: the profile wraps to 16 bits, the repair sum does not.
    {"ProfileJustBelowTheWrapIsRepaired", 30, false, {{0, 0, 0, 16383, 0, 0, 0}}, {{0}}, {{0}},
     {0, 0, 0, 0, 0, 0, 0}, {}},
    {"ProfileThatWrapsNegativeIsKept", 30, false, {{0, 0, 0, 16384, 0, 0, 0}}, {{0}}, {{0}},
     {0, 0, 0, 16384, 0, 0, 0}, {}},
    {"RepairSumDoesNotWrap", 30, false, {{32000, 32000, 32000, 32767, 32000, 32000, 32000}},
     {{32000}}, {{32000}}, {32000, 32000, 32000, -32000, 32000, 32000, 32000}, {}},
    {"RepairAverageTruncatesWithUpperClampedAndLowerNot", 30, false, {{0, 0, -5, 1000, -3, 0, 0}},
     {{0, 0, -5, 0, -3, 0, 0}}, {{0, 0, -5, 0, -3, 0, 0}}, {0, 0, 0, 1, 0, 0, 0},
     {{0, 0, 0, 1000, 0, 0, 0}}},

    // Which rows are examined and clamped; the border rows pass unchanged.
    {"BorderRowsKeepNegativeLumas", 30, false, {{-5, 100, -7, 100, 100, 100, -9}},
     {{-5, 100, -7, 100, 100, 100, -9}}, {{-5, 100, -7, 100, 100, 100, -9}},
     {-5, 100, 0, 100, 100, 100, -9}, {{-5, 100, 0, 100, 100, 100, -9}}},
    {"FieldModeBorderRowsKeepNegativeLumas", 30, true, {{-1, -2, 100, -7, 100, 100, 100, -8, -9}},
     {{-1, -2, 100, -7, 100, 100, 100, -8, -9}}, {{-1, -2, 100, -7, 100, 100, 100, -8, -9}},
     {-1, -2, 100, 0, 100, 100, 100, -8, -9}, {{-1, -2, 100, 0, 100, 100, 100, -8, -9}}},
    {"HeightTwoIsCopied", 30, false, {{-5, -6}}, {{0}}, {{0}}, {-5, -6}, {}},
    {"FieldModeHeightFourIsCopied", 30, true, {{-1, -2, -3, -4}}, {{0}}, {{0}}, {-1, -2, -3, -4},
     {}},
    {"HeightThreeExaminesAndClampsOneRow", 30, false, {{-5, -6, -7}}, {{0}}, {{0}}, {-5, 0, -7},
     {{-5, 0, -7}}},
    // Lower than two line steps: the frame passes through unchanged.
    {"HeightOneIsCopied", 30, false, {{-5}}, {{0}}, {{0}}, {-5}, {}},
    {"FieldModeHeightThreeIsCopied", 30, true, {{-5, -6, -7}}, {{0}}, {{0}}, {-5, -6, -7}, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ColumnPassCase, testing::ValuesIn(kColumnCases), CaseName());

// The source luma is -3 and the work image differs from the source, so a clamp or a copy would
// show. Five rows leave some to examine, so only the width can stop the pass.
TEST(ColumnPass, WidthZeroWritesNothing) {
    TestImage source = FlatImage(2, 5, PixelYC{-3, 1, 2});
    TestImage work = FlatImage(2, 5, PixelYC{9, 9, 9});
    const TestImage source_before = source;
    const TestImage work_before = work;
    std::vector<int16_t> profile(5, 0);
    FrameProcInfo info = FrameOf(source, work);
    info.width = 0;

    ColumnPass(&info, source_before.data(), source_before.data(), profile.data(), 1, false,
               ThresholdsFor(30, 40));

    EXPECT_TRUE(SameBuffer(source_before, source));
    EXPECT_TRUE(SameBuffer(work_before, work));
}

}  // namespace
