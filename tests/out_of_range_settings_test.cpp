// Settings and host answers outside what the host promises. The filter neither
// tests nor clamps them; whatever it makes of them, it must stay inside the
// frame area, leave the neighbour frames and the colour alone, and run
// without undefined behaviour (the sanitizer tree runs this too).

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "tests/guarded_frame.h"
#include "tests/streak_pictures.h"

namespace {

// One row of the table that both parameterised tests run. A row that leaves plus_boxes out gets
// false, and the plus test then puts its own defaults into the boxes.
struct HostileCase {
    const char* name;
    FrameCallSettings settings;
    bool plus_boxes = false;  // its check boxes 2 to 5 are rokina_plus.auf's own hostile values
};

// Defaults but for the one value named; "ｲﾝﾀｰCnt" 0 lets a combed frame take
// the field-mode path.
FrameCallSettings With(int32_t threshold, int32_t min_run, int32_t comb_level_setting,
                       int32_t comb_count_setting, int32_t passes, int32_t interlace = 1,
                       int32_t show_map = 0) {
    // The order inside each brace is the order of the host's track and check arrays, so swapping
    // two values would still compile but test another setting.
    return FrameCallSettings{
        .track = {threshold, min_run, comb_level_setting, comb_count_setting, passes},
        .check = {interlace, show_map}};
}

// Ordinary settings at a chosen place in the clip. A missing flag says that the host has no such
// neighbour to give, even where the frame number says there should be one, as in AtFrame(1, 3,
// true, true).
FrameCallSettings AtFrame(int32_t frame, int32_t frame_count, bool prev_missing = false,
                          bool next_missing = false) {
    FrameCallSettings settings = With(30, 6, 40, 0, 1);
    settings.frame = frame;
    settings.frame_count = frame_count;
    settings.prev_missing = prev_missing;
    settings.next_missing = next_missing;
    return settings;
}

// rokina_plus.auf's own boxes ("フィールド単位", "動き補償", "黒以下を保持",
// "補修箇所表示") all at `value`, the first two at their defaults.
HostileCase PlusBoxes(const char* name, int32_t value, int is_saving = 0) {
    FrameCallSettings settings = With(30, 6, 40, 0, 1);
    // The loop starts at kPlusCheckFields, so the interlace and map boxes keep the 1 and 0 that
    // With() gave them.
    for (int i = kPlusCheckFields; i < kPlusCheckCount; ++i) settings.check[i] = value;
    settings.is_saving = is_saving;
    // The true keeps PlusStaysInsideTheFrame from overwriting these boxes with their defaults.
    return {name, settings, true};
}

// The last 1 asks for the map display, so these cases combine a request to show the map with each
// value of is_saving.
FrameCallSettings Saving(int is_saving) {
    FrameCallSettings settings = With(30, 6, 40, 0, 1, 1, 1);
    settings.is_saving = is_saving;
    return settings;
}

// GoogleTest builds test names from the first strings, so they must be unique and hold only
// letters, digits and underscores. The INT_MIN and INT_MAX rows are there for arithmetic that
// leaves 32 bits: in FrameMost, for example, frame + 1 no longer fits an int32_t.
const HostileCase kCases[] = {
    {"MinRunZero", With(30, 0, 40, 0, 1)},
    {"MinRunNegative", With(30, -1, 40, 0, 1)},
    {"MinRunMost", With(30, INT_MAX, 40, 0, 1)},
    {"MinRunLeast", With(30, INT_MIN, 40, 0, 1)},
    {"PassesNegative", With(30, 6, 40, 0, -1)},
    {"PassesLeast", With(30, 6, 40, 0, INT_MIN)},
    {"PassesThree", With(30, 6, 40, 0, 3)},
    {"PassesFifty", With(30, 6, 40, 0, 50)},
    {"ThresholdNegative", With(-1, 6, 40, 0, 1)},
    {"ThresholdVeryNegative", With(-3000, 1, 40, 0, 2)},
    {"ThresholdLeast", With(INT_MIN, 6, 40, 0, 1)},
    {"ThresholdMost", With(INT_MAX, 6, 40, 0, 1)},
    {"CombLevelNegative", With(30, 6, -1, 0, 1)},
    {"CombLevelLeast", With(30, 6, INT_MIN, 0, 1)},
    {"CombLevelMost", With(30, 6, INT_MAX, 0, 1)},
    {"CombCountNegative", With(30, 6, 40, -1, 1)},
    {"CombCountLeast", With(30, 6, 40, INT_MIN, 1)},
    {"CombCountMost", With(30, 6, 40, INT_MAX, 1)},
    {"InterlaceTwo", With(30, 6, 40, 0, 1, 2, 1)},
    {"InterlaceMinusOne", With(30, 6, 40, 0, 1, -1, 1)},
    {"InterlaceLeast", With(30, 6, 40, 0, 1, INT_MIN, 1)},
    {"ShowMapTwo", With(30, 6, 40, 0, 1, 1, 2)},
    {"ShowMapMinusOne", With(30, 6, 40, 0, 1, 1, -1)},
    {"ShowMapMost", With(30, 6, 40, 0, 1, 1, INT_MAX)},
    {"SavingTwo", Saving(2)},
    {"SavingMinusOne", Saving(-1)},
    {"SavingOne", Saving(1)},
    {"FirstFrame", AtFrame(0, 3)},
    {"LastFrame", AtFrame(2, 3)},
    {"OnlyFrame", AtFrame(0, 1)},
    {"EmptyClip", AtFrame(0, 0)},
    {"FrameNegative", AtFrame(-5, 3)},
    {"FrameLeast", AtFrame(INT_MIN, 3)},
    {"FrameMost", AtFrame(INT_MAX, INT_MAX)},
    {"NoPreviousFrame", AtFrame(1, 3, true, false)},
    {"NoNextFrame", AtFrame(1, 3, false, true)},
    {"NoNeighbourFrame", AtFrame(1, 3, true, true)},
    {"OnlyFrameNoneReturned", AtFrame(0, 1, false, true)},
    PlusBoxes("PlusBoxesOn", 1),
    PlusBoxes("PlusBoxesOnWhileSaving", 1, 1),
    PlusBoxes("PlusBoxesTwo", 2),
    PlusBoxes("PlusBoxesMinusOne", -1),
    PlusBoxes("PlusBoxesLeast", INT_MIN),
    PlusBoxes("PlusBoxesMost", INT_MAX),
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// HostileCase. Without it a failure would print the bytes of the struct.
void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

// In each entry the first two numbers never exceed the last two. {12, 7, 12, 7} leaves no room to
// spare, {12, 12, 15, 14} leaves 3 and 2, and the entries with a zero have no pixels to filter.
const FrameGeometry kGeometries[] = {{0, 0, 0, 0},  {0, 5, 4, 5},   {5, 0, 5, 3},
                                     {1, 1, 1, 1},  {7, 1, 9, 2},   {1, 7, 2, 9},
                                     {3, 3, 3, 3},  {4, 4, 6, 5},   {12, 7, 12, 7},
                                     {12, 12, 15, 14}, {33, 21, 40, 21}};

class HostileSettings : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileSettings, StayInsideTheFrame) {
    const FrameCallSettings& settings = GetParam().settings;
    for (const FrameGeometry& geometry : kGeometries) {
        for (const bool combed : {false, true}) {
            const CallPictures pictures = MakePictures(geometry, StreakPicture(combed));
            // Pictures and call are made anew for each geometry and picture kind, so nothing one
            // run wrote reaches the next.
            GuardedFrame call(pictures, settings);
            call.Run();
            const auto violations = call.Violations();
            // An ASSERT leaves the test body, so only the first failing geometry of a case is
            // reported.
            ASSERT_TRUE(violations.empty()) << call.Describe() << (combed ? ", combed" : "")
                                            << ":\n" << ::testing::PrintToString(violations);
        }
    }
}

// The same through rokina_plus.auf's frame path, its own boxes at their
// defaults unless the case sets them.
TEST_P(HostileSettings, PlusStaysInsideTheFrame) {
    // A copy, because the parameter is const and shared with the other test.
    FrameCallSettings settings = GetParam().settings;
    if (!GetParam().plus_boxes) {
        for (int i = kPlusCheckFields; i < kPlusCheckCount; ++i) settings.check[i] = kPlusCheckSettings[i].initial;
    }
    for (const FrameGeometry& geometry : kGeometries) {
        for (const bool combed : {false, true}) {
            const CallPictures pictures = MakePictures(geometry, StreakPicture(combed));
            GuardedFrame call(pictures, settings, LinkedPlusFilterProc);
            call.Run();
            // What may be painted depends on the boxes, so this takes the settings after the
            // defaults went in, the same ones the call ran with.
            const auto violations = call.BoundaryViolations(PlusMayPaint(settings));
            ASSERT_TRUE(violations.empty()) << call.Describe() << (combed ? ", combed" : "") << ":\n"
                                            << ::testing::PrintToString(violations);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileSettings, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HostileCase>& param) {
                             // This becomes the end of the test's full name, as in
                             // Cases/HostileSettings.StayInsideTheFrame/MinRunZero.
                             return std::string(param.param.name);
                         });

}  // namespace

TEST(HostileThresholds, FarOutOfRangeTrackValuesWrapLikeTheHostsIntegers) {
    // Only the threshold and the comb level are extreme; the other three are ordinary values.
    int32_t track[kTrackCount] = {INT_MAX, 6, INT_MIN + 1, 50, 1};
    FilterTable table{};
    table.track = track;
    FilterUpdate(&table);
    // 10 x (2^31 - 1) is 5 x 2^32 - 10, which leaves -10 modulo 2^32.
    EXPECT_EQ(spike_level, -10);
    // 2 x (2^31 - 1) is 2^32 - 2, which leaves -2.
    EXPECT_EQ(still_level, -2);
    EXPECT_EQ(comb_level, -2147483633);  // (-2^31 + 1) x 15, modulo 2^32
}
