#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "tests/fake_host.h"
#include "tests/named_case.h"
#include "tests/test_image.h"
#include "tests/thresholds_for_test.h"

namespace {

// Background 100 with a bright one-line streak of 8 pixels in row 3: the
// defaults repair it when the neighbour frames show the clean background.
constexpr int32_t kWidth = 12, kHeight = 7;
TestImage CleanFrame() { return FlatImage(kWidth, kHeight, PixelYC{100, 20, -20}); }
TestImage StreakFrame() {
    TestImage image = CleanFrame();
    for (int32_t c = 2; c < 10; ++c) image.at(3, c).y = 500;
    return image;
}

// Rows alternating between 100 and 500: every column of 7 rows or more is combed.
TestImage CombedFrame(int32_t width, int32_t height) {
    LumaRows rows;
    for (int32_t r = 0; r < height; ++r) {
        rows.push_back(std::vector<int16_t>(width, r % 2 ? 500 : 100));
    }
    return ImageFromLumas(rows, 20, -20);
}

enum class Outcome {
    kRepaired,   // one exchange, the output is the clean frame
    kKept,       // one exchange, the output is the input picture
    kUntouched,  // no exchange, both buffers as they came
};

class FilterProcTest : public testing::Test {
 protected:
    // The host calls FilterUpdate with the defaults before the first frame.
    void SetUp() override { host.Update(); }

    void UseInput(const TestImage& picture) {
        input = picture;
        edit = picture;
        temp = picture;
        for (int32_t r = 0; r < temp.height; ++r) {
            for (int32_t c = 0; c < temp.width; ++c) temp.at(r, c) = PixelYC{-4242, 4242, -4242};
        }
        temp_before = temp;
    }

    FrameProcInfo Record(int32_t frame, int32_t frame_count) {
        return host.FrameRecord(edit, temp, frame, frame_count);
    }

    void ExpectOutcome(const FrameProcInfo& info, Outcome outcome, const TestImage& clean) {
        switch (outcome) {
            case Outcome::kRepaired:
                EXPECT_EQ(info.edit_image, temp.data());
                EXPECT_EQ(Lumas(temp), Lumas(clean));
                EXPECT_TRUE(OnlyLumaChanged(input, temp)) << "the output takes the input's chroma";
                break;
            case Outcome::kKept:
                EXPECT_EQ(info.edit_image, temp.data());
                EXPECT_TRUE(SameBuffer(input, temp));
                break;
            case Outcome::kUntouched:
                EXPECT_EQ(info.edit_image, edit.data());
                EXPECT_TRUE(SameBuffer(temp_before, temp));
                break;
        }
        EXPECT_EQ(info.temp_image, info.edit_image == edit.data() ? temp.data() : edit.data());
        EXPECT_TRUE(SameBuffer(input, edit)) << "an input without negative luma stays as it is";
    }

    // Frame 1 of 3 with `clean` served as both neighbours.
    void ExpectMiddleFrameOutcome(const TestImage& picture, const TestImage& clean,
                                  Outcome outcome) {
        UseInput(picture);
        host.frames = {{0, clean.data()}, {2, clean.data()}};
        FrameProcInfo info = Record(1, 3);
        EXPECT_EQ(host.Process(&info), 1);
        ExpectOutcome(info, outcome, clean);
    }

    FakeHost host;
    TestImage input, edit, temp, temp_before;
};

// ---- host calls ---------------------------------------------------------

struct CallCase : NamedCase {
    int32_t interlace, show_map;  // check boxes 0 and 1
    bool asks_is_saving;
};

class FilterProcCalls : public FilterProcTest, public testing::WithParamInterface<CallCase> {};

TEST_P(FilterProcCalls, AskTheHostInOrder) {
    const CallCase& c = GetParam();
    host.check[kCheckInterlace] = c.interlace;
    host.check[kCheckShowCombMap] = c.show_map;
    UseInput(StreakFrame());
    FrameProcInfo info = Record(1, 3);

    EXPECT_EQ(host.Process(&info), 1);

    FilterTable* const t = host.table();
    void* const h = host.edit_handle();
    std::vector<HostCall> expected = {
        {HostCall::kSetCacheSize, t, nullptr, {kWidth + kExtraColumns, kHeight + kExtraRows, 2, 0}},
        {HostCall::kGetCachedFrame, t, h, {0}},
        {HostCall::kGetCachedFrame, t, h, {2}},
    };
    if (c.asks_is_saving) expected.push_back({HostCall::kIsSaving, nullptr, h, {}});
    EXPECT_EQ(host.calls, expected);
}

INSTANTIATE_TEST_SUITE_P(CheckBoxes, FilterProcCalls,
                         testing::Values(CallCase{"InterlaceOff", 0, 0, false},
                                         CallCase{"InterlaceTwoCountsAsOff", 2, 1, false},
                                         CallCase{"InterlaceOn", 1, 0, true},
                                         CallCase{"InterlaceAndMapOn", 1, 1, true}),
                         CaseName());

// ---- neighbour frames ---------------------------------------------------

enum class Served { kClean, kSameAsInput };

struct NeighbourCase : NamedCase {
    int32_t frame, frame_count;
    std::map<int32_t, Served> served;  // frames not listed are served as null
    Outcome outcome;
};

class FilterProcNeighbours : public FilterProcTest,
                             public testing::WithParamInterface<NeighbourCase> {};

// The streak is repaired only when both neighbours the passes compare with
// show the clean background; a neighbour equal to the input makes it still.
TEST_P(FilterProcNeighbours, FollowTheEdgeRules) {
    const NeighbourCase& c = GetParam();
    host.check[kCheckInterlace] = 0;
    UseInput(StreakFrame());
    const TestImage clean = CleanFrame();
    for (const auto& [frame, served] : c.served) {
        host.frames[frame] = served == Served::kClean ? clean.data() : input.data();
    }
    FrameProcInfo info = Record(c.frame, c.frame_count);

    EXPECT_EQ(host.Process(&info), 1);

    ASSERT_EQ(host.calls.size(), 3u);
    EXPECT_EQ(host.calls[1].args, std::vector<int32_t>{c.frame - 1});
    EXPECT_EQ(host.calls[2].args, std::vector<int32_t>{c.frame + 1});
    ExpectOutcome(info, c.outcome, clean);
}

constexpr Served kClean = Served::kClean, kSame = Served::kSameAsInput;

INSTANTIATE_TEST_SUITE_P(
    Clips, FilterProcNeighbours,
    testing::Values(
        NeighbourCase{
            "MiddleFrameComparesWithBoth", 1, 3, {{0, kClean}, {2, kClean}}, Outcome::kRepaired},
        NeighbourCase{
            "MiddleFrameStillAgainstNext", 1, 3, {{0, kClean}, {2, kSame}}, Outcome::kKept},
        NeighbourCase{
            "MiddleFrameStillAgainstPrevious", 1, 3, {{0, kSame}, {2, kClean}}, Outcome::kKept},
        NeighbourCase{
            "FirstFrameUsesFrameOneTwice", 0, 3, {{-1, kSame}, {1, kClean}}, Outcome::kRepaired},
        NeighbourCase{
            "LastFrameUsesThePreviousTwice", 2, 3, {{1, kClean}, {3, kSame}}, Outcome::kRepaired},
        NeighbourCase{
            "OnlyFrameUsesFrameOneTwice", 0, 1, {{-1, kSame}, {1, kClean}}, Outcome::kRepaired},
        // A host without a picture for a neighbour.
        NeighbourCase{"NullPreviousUsesTheNext", 1, 3, {{2, kClean}}, Outcome::kRepaired},
        NeighbourCase{"NullNextUsesThePrevious", 1, 3, {{0, kClean}}, Outcome::kRepaired},
        NeighbourCase{"NoNeighbourRunsNoPass", 1, 3, {}, Outcome::kUntouched},
        NeighbourCase{
            "FirstFrameWithNullFrameOneRunsNoPass", 0, 3, {{-1, kClean}}, Outcome::kUntouched}),
    CaseName());

// ---- comb judgement and map display --------------------------------------

struct MapCase : NamedCase {
    int32_t width;          // hits: one per column (7 rows)
    int32_t comb_count;     // "ｲﾝﾀｰCnt", set without FilterUpdate
    int32_t comb_strength;  // "ｲﾝﾀｰLv", set after the defaults went through FilterUpdate
    bool update;            // FilterUpdate after the change
    int32_t passes;
    int saving;  // what is_saving returns
    bool combed;
    int16_t map_value;  // map luma of row 3
};

class FilterProcMap : public FilterProcTest, public testing::WithParamInterface<MapCase> {};

// The map needs no neighbour frame: the host serves none.
TEST_P(FilterProcMap, ReplacesThePictureByTheJudgementMap) {
    const MapCase& c = GetParam();
    host.check[kCheckInterlace] = 1;
    host.check[kCheckShowCombMap] = 1;
    host.track[kTrackCombCount] = c.comb_count;
    host.track[kTrackCombLevel] = c.comb_strength;
    host.track[kTrackPasses] = c.passes;
    host.saving = c.saving;
    if (c.update) host.Update();
    UseInput(CombedFrame(c.width, 7));
    FrameProcInfo info = Record(1, 3);

    EXPECT_EQ(host.Process(&info), 1);

    LumaRows map(7, std::vector<int16_t>(c.width, 0));
    map[3].assign(c.width, c.map_value);
    EXPECT_EQ(info.edit_image, temp.data());
    EXPECT_EQ(info.temp_image, edit.data());
    EXPECT_TRUE(SameBuffer(ImageFromLumas(map, 0, c.combed ? 2047 : 0), temp));
    EXPECT_TRUE(SameBuffer(input, edit));
}

INSTANTIATE_TEST_SUITE_P(
    Judgements, FilterProcMap,
    testing::Values(MapCase{"CountEqualToTheLimitIsNotCombed", 20, 2, 40, false, 1, 0, false, 800},
                    MapCase{"CountOneAboveTheLimitIsCombed", 21, 2, 40, false, 1, 0, true, 800},
                    MapCase{"OneHitAboveALimitOfZeroIsCombed", 1, 0, 40, false, 1, 0, true, 800},
                    MapCase{"SavingAnswerOtherThanOneShowsTheMap", 21, 2, 40, false, 1, 2, true,
                            800},
                    MapCase{"MapIsShownWithPassZero", 21, 2, 40, false, 0, 0, true, 800},
                    MapCase{"CombStrengthWaitsForFilterUpdate", 21, 2, 100, false, 1, 0, true, 800},
                    MapCase{"CombStrengthActsAfterFilterUpdate", 21, 2, 100, true, 1, 0, false, 0}),
    CaseName());

// Rows alternating 100 / 500 with a bright streak in a field line (row 4,
// columns 1 ... 8): only a repair by field (line_step 2) removes it; by frame
// it is no spike at all, since rows 3 and 5 are as bright as the streak.
TestImage CombedStreakFrame() {
    TestImage image = CombedFrame(10, 11);
    for (int32_t c = 1; c < 9; ++c) image.at(4, c).y = 500;
    return image;
}

struct FieldCase : NamedCase {
    int32_t interlace, show_map;
    int saving;
    Outcome outcome;
};

class FilterProcField : public FilterProcTest, public testing::WithParamInterface<FieldCase> {};

TEST_P(FilterProcField, RepairsACombedFrameByField) {
    const FieldCase& c = GetParam();
    host.check[kCheckInterlace] = c.interlace;
    host.check[kCheckShowCombMap] = c.show_map;
    host.saving = c.saving;
    host.track[kTrackCombCount] = 0;
    ExpectMiddleFrameOutcome(CombedStreakFrame(), CombedFrame(10, 11), c.outcome);
}

INSTANTIATE_TEST_SUITE_P(
    CheckBoxes, FilterProcField,
    testing::Values(FieldCase{"InterlaceOn", 1, 0, 0, Outcome::kRepaired},
                    FieldCase{"MapIsNotShownWhileSaving", 1, 1, 1, Outcome::kRepaired},
                    FieldCase{"MapValueTwoCountsAsOff", 1, 2, 0, Outcome::kRepaired},
                    FieldCase{"InterlaceOffRepairsByFrame", 0, 1, 0, Outcome::kKept},
                    FieldCase{"InterlaceTwoCountsAsOff", 2, 1, 0, Outcome::kKept}),
    CaseName());

// ---- passes and settings --------------------------------------------------

// A spike in column 2 whose repair hands its luma to the bright column 1 (幅 1):
// the second pass then repairs that new dip and hands 1000 on to column 0.
TEST_F(FilterProcTest, SecondPassWorksOnTheFirstPassResult) {
    const LumaRows clean_rows(5, {100, 1000, 100, 100});
    LumaRows rows = clean_rows;
    rows[2][2] = 500;
    const TestImage clean = ImageFromLumas(clean_rows);
    host.check[kCheckInterlace] = 0;
    host.track[kTrackMinRun] = 1;
    host.frames = {{0, clean.data()}, {2, clean.data()}};
    LumaRows after_one = clean_rows, after_two = clean_rows;
    after_one[2] = {100, 100, 100, 100};
    after_two[2] = {1000, 1000, 100, 100};

    for (int32_t passes : {0, 1, 2}) {
        SCOPED_TRACE("pass " + std::to_string(passes));
        host.track[kTrackPasses] = passes;
        UseInput(ImageFromLumas(rows));
        FrameProcInfo info = Record(1, 3);

        EXPECT_EQ(host.Process(&info), 1);

        TestImage& input_buffer = edit;
        TestImage& other_buffer = temp;
        switch (passes) {
            case 0:
                EXPECT_EQ(info.edit_image, input_buffer.data());
                EXPECT_TRUE(SameBuffer(input, input_buffer));
                EXPECT_TRUE(SameBuffer(temp_before, other_buffer));
                break;
            case 1:
                EXPECT_EQ(info.edit_image, other_buffer.data());
                EXPECT_EQ(Lumas(other_buffer), after_one);
                EXPECT_TRUE(OnlyLumaChanged(input, other_buffer));
                break;
            case 2:
                EXPECT_EQ(info.edit_image, input_buffer.data());
                EXPECT_EQ(Lumas(input_buffer), after_two);
                EXPECT_TRUE(OnlyLumaChanged(input, input_buffer));
                break;
        }
    }
}

struct SettingCase : NamedCase {
    int track_index;
    int32_t value;
    bool update;
    Outcome outcome;
};

class FilterProcSettings : public FilterProcTest,
                           public testing::WithParamInterface<SettingCase> {};

// "しきい値" acts through FilterUpdate only; "幅" and "pass" at the next frame.
TEST_P(FilterProcSettings, TakeEffectWhenTheyShould) {
    const SettingCase& c = GetParam();
    host.check[kCheckInterlace] = 0;
    host.track[c.track_index] = c.value;
    if (c.update) host.Update();
    ExpectMiddleFrameOutcome(StreakFrame(), CleanFrame(), c.outcome);
}

INSTANTIATE_TEST_SUITE_P(
    Tracks, FilterProcSettings,
    testing::Values(
        SettingCase{"ThresholdWaitsForFilterUpdate", kTrackThreshold, 100, false,
                    Outcome::kRepaired},
        SettingCase{"ThresholdActsAfterFilterUpdate", kTrackThreshold, 100, true, Outcome::kKept},
        SettingCase{"MinRunActsAtOnce", kTrackMinRun, 8, false, Outcome::kKept},
        SettingCase{"MinRunOfTheStreakLength", kTrackMinRun, 7, false, Outcome::kRepaired},
        SettingCase{"PassZeroActsAtOnce", kTrackPasses, 0, false, Outcome::kUntouched}),
    CaseName());

// A host holding thresholds of its own: FilterFrame compares against them,
// whatever FilterUpdate derived last, and FilterProc against FilterUpdate's.
TEST_F(FilterProcTest, FilterFrameTakesTheThresholdsItIsGiven) {
    host.check[kCheckInterlace] = 0;
    host.track[kTrackThreshold] = 100;
    host.Update();
    struct {
        int32_t threshold;
        Outcome outcome;
    } const cases[] = {{30, Outcome::kRepaired}, {100, Outcome::kKept}};
    for (const auto& c : cases) {
        SCOPED_TRACE("threshold " + std::to_string(c.threshold));
        UseInput(StreakFrame());
        const TestImage clean = CleanFrame();
        host.frames = {{0, clean.data()}, {2, clean.data()}};
        FrameProcInfo info = Record(1, 3);
        EXPECT_EQ(FilterFrame(host.table(), &info, ThresholdsFor(c.threshold, 40)), 1);
        ExpectOutcome(info, c.outcome, clean);
    }
    ExpectMiddleFrameOutcome(StreakFrame(), CleanFrame(), Outcome::kKept);
}

// A frame lower than two rows passes through the exchange unchanged.
TEST_F(FilterProcTest, FrameOfOneRowIsOutputUnchanged) {
    UseInput(ImageFromLumas({{-5, 7, 3000, -9}}, 1, 2));
    host.frames = {{0, temp_before.data()}, {2, temp_before.data()}};
    FrameProcInfo info = Record(1, 3);

    EXPECT_EQ(host.Process(&info), 1);

    EXPECT_EQ(info.edit_image, temp.data());
    EXPECT_TRUE(SameBuffer(input, temp));
    EXPECT_TRUE(SameBuffer(input, edit));
}

}  // namespace
