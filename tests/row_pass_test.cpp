/*
 * Drives RowPass over small pictures whose work buffer already carries marks: a negative work luma
 * is a mark, and its magnitude is the luma proposed for that pixel. The pass either accepts a run
 * of marks, making the lumas positive, or puts the source lumas back. RowPassCase checks these
 * decisions on one row, RowPassRows which rows are visited at all. Both also compare the images
 * with copies taken before the call, so chroma, the space around the frame and the source are
 * covered.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "tests/named_case.h"
#include "tests/test_image.h"
#include "tests/thresholds_for_test.h"

namespace {

using Row = std::vector<int16_t>;

// Source and work chroma differ, so that a write of a whole pixel shows.
constexpr int16_t kSourceCb = 5, kSourceCr = -5, kWorkCb = 6, kWorkCr = -6;

void RunRowPass(int32_t threshold, int32_t min_run, TestImage& source, TestImage& work,
                int line_step) {
    // min_run reaches the pass through the track table, the threshold under test through
    // ThresholdsFor. The pass works on the caller's images through pointers, so the result is
    // found in `work` afterwards.
    int32_t track[kTrackCount] = {30, min_run, 40, 50, 1};
    FilterTable table{};
    table.track = track;
    FrameProcInfo info = FrameOf(source, work);
    RowPass(&table, &info, line_step, ThresholdsFor(threshold, 40));
}

struct RowCase : NamedCase {
    int32_t threshold;  // "しきい値": spike_level = x 10
    int32_t min_run;    // "幅"
    Row source;
    Row work;
    Row expected;
};

class RowPassCase : public testing::TestWithParam<RowCase> {};

// One processed row between two border rows that the pass must not visit;
// their negative work lumas would look like marks.
TEST_P(RowPassCase, ResolvesEveryMarkOfTheRow) {
    const RowCase& c = GetParam();
    const Row border_source(c.source.size(), 999);
    const Row border_work(c.source.size(), -1);
    TestImage source =
        ImageFromLumas({border_source, c.source, border_source}, kSourceCb, kSourceCr);
    TestImage work = ImageFromLumas({border_work, c.work, border_work}, kWorkCb, kWorkCr);
    const TestImage source_before = source;
    const TestImage work_before = work;

    RunRowPass(c.threshold, c.min_run, source, work, 1);

    EXPECT_EQ(Lumas(work), (LumaRows{border_work, c.expected, border_work}));
    EXPECT_TRUE(OnlyLumaChanged(work_before, work));
    EXPECT_TRUE(SameBuffer(source_before, source));
}

// With threshold 30 the spike level is 300. Column 2 steps 10 from its left neighbour and gets its
// source luma 950 back; 495 in column 3 is then 455 away from 950 and opens a run of three. Column
// 6 closes it, and column 2, just before the run, takes its first luma, 495. Column 8 opens a run
// of one, which min_run 3 rejects and min_run 1 keeps. The last run reaches the row end, so column
// 11 before it stays 910.
const Row kWorkedSource = {900, 500, 950, 940, 960, 930, 500, 920,
                           930, 505, 520, 910, 905, 915, 925};
const Row kWorkedWork = {-505, 500, -510, -495, -500, -505, 500, -498,
                         -503, 505, 520, -502, -507, -499, -503};

// The step is measured from the left pixel's resolved luma to the mark's magnitude and has to
// exceed the spike level: from 100, a mark of -400 steps exactly 300 and is refused, while -401
// steps 301 and opens a run. A luma of 0 is no mark, so it stays 0 even where the source has 777.
const RowCase kRowCases[] = {
    {"WorkedExampleMinRun3", 30, 3, kWorkedSource, kWorkedWork,
     {900, 500, 495, 495, 500, 505, 500, 920, 930, 505, 520, 910, 507, 499, 503}},
    {"WorkedExampleMinRun4", 30, 4, kWorkedSource, kWorkedWork, kWorkedSource},
    {"WorkedExampleMinRun1", 30, 1, kWorkedSource, kWorkedWork,
     {900, 500, 495, 495, 500, 505, 500, 503, 503, 505, 520, 910, 507, 499, 503}},
    {"ColumnZeroTakesTheFirstLumaOfARunClosedByAnUnmarkedPixel", 30, 2, {100, 900, 900, 50},
     {-100, -500, -510, 50}, {500, 500, 510, 50}},
    {"ColumnZeroKeepsItsLumaWhenTheRunEndsAtTheRowEnd", 30, 2, {100, 900, 900},
     {-100, -500, -510}, {100, 500, 510}},
    {"StepOfExactlySpikeLevelIsRejected", 30, 1, {100, 900, 100}, {100, -400, 100},
     {100, 900, 100}},
    {"StepOneAboveSpikeLevelOpensARun", 30, 1, {100, 900, 100}, {100, -401, 100},
     {401, 401, 100}},
    {"SpikeLevelZeroRejectsAnEqualLuma", 0, 1, {100, 900, 100}, {100, -100, 100}, {100, 900, 100}},
    {"SpikeLevelZeroOpensOnAStepOfOne", 0, 1, {100, 900, 100}, {100, -101, 100}, {101, 101, 100}},
    {"StepDownOpensARunLikeAStepUp", 30, 1, {900, 50, 900}, {900, -400, 900}, {400, 400, 900}},
    {"MarksInsideAnOpenRunAreNotTested", 30, 3, {100, 900, 900, 900, 100},
     {100, -700, -701, -702, 100}, {700, 700, 701, 702, 100}},
    {"PixelThatClosedARunTakesTheNextRunsFirstLuma", 30, 2, {100, 1, 2, 200, 3, 4, 300},
     {100, -500, -510, 200, -900, -910, 300}, {500, 500, 510, 900, 900, 910, 300}},
    {"ZeroLumaIsUnmarkedAndClosesTheRun", 30, 3, {100, 900, 900, 777, 100},
     {100, -500, -510, 0, 100}, {100, 900, 900, 0, 100}},
};

INSTANTIATE_TEST_SUITE_P(Cases, RowPassCase, testing::ValuesIn(kRowCases), CaseName());

struct RowRangeCase : NamedCase {
    int line_step;
    int32_t height;
};

class RowPassRows : public testing::TestWithParam<RowRangeCase> {};

// Every row carries an acceptable run; only rows line_step ... height -
// line_step - 1 may be resolved.
TEST_P(RowPassRows, ResolvesOnlyRowsAtLeastOneLineStepFromTheBorder) {
    const int line_step = GetParam().line_step;
    const int32_t height = GetParam().height;
    const Row marked = {100, -500, -510, 50};
    const Row resolved = {500, 500, 510, 50};
    TestImage source =
        ImageFromLumas(LumaRows(height, Row{100, 900, 900, 50}), kSourceCb, kSourceCr);
    TestImage work = ImageFromLumas(LumaRows(height, marked), kWorkCb, kWorkCr);
    const TestImage source_before = source;
    const TestImage work_before = work;

    RunRowPass(30, 2, source, work, line_step);

    LumaRows expected;
    for (int32_t k = 0; k < height; ++k) {
        // Height 5 with line_step 2 leaves row 2 alone to be resolved, and height 4 leaves none,
        // since 2 < 4 - 2 is false.
        expected.push_back(k >= line_step && k < height - line_step ? resolved : marked);
    }
    EXPECT_EQ(Lumas(work), expected);
    EXPECT_TRUE(OnlyLumaChanged(work_before, work));
    EXPECT_TRUE(SameBuffer(source_before, source));
}

INSTANTIATE_TEST_SUITE_P(Heights, RowPassRows,
                         testing::Values(RowRangeCase{{"LineStep1Height2"}, 1, 2},
                                         RowRangeCase{{"LineStep1Height3"}, 1, 3},
                                         RowRangeCase{{"LineStep1Height5"}, 1, 5},
                                         RowRangeCase{{"LineStep2Height4"}, 2, 4},
                                         RowRangeCase{{"LineStep2Height5"}, 2, 5},
                                         RowRangeCase{{"LineStep2Height7"}, 2, 7}),
                         CaseName());

}  // namespace
