// Every frame size a host may hand over, through the whole frame call: the
// filter may write only the width x height area of its two buffers, never a
// neighbour frame, and colour only on the map display.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/guarded_frame.h"
#include "tests/streak_pictures.h"

// Names the case in test listings.
void PrintTo(const FrameGeometry& g, std::ostream* out) {
    *out << g.width << " x " << g.height << " in " << g.max_width << " x " << g.max_height;
}

namespace {

bool IsLarge(const FrameGeometry& g) { return g.width * g.height >= 1000; }

// Every width and height from 0 to 12 and a few large and odd sizes, each with
// max_width and max_height equal to width and height and larger; the large
// frames take only the two extremes.
std::vector<FrameGeometry> SweepGeometries() {
    std::vector<std::pair<int32_t, int32_t>> sizes = {{1, 1000}, {1000, 1}, {1921, 1081}};
    for (int32_t height = 0; height <= 12; ++height) {
        for (int32_t width = 0; width <= 12; ++width) sizes.emplace_back(width, height);
    }
    const std::pair<int32_t, int32_t> slacks[] = {{0, 0}, {3, 2}, {3, 0}, {0, 2}};
    std::vector<FrameGeometry> geometries;
    for (const auto& [width, height] : sizes) {
        const size_t slack_count = IsLarge({width, height, 0, 0}) ? 2 : 4;
        for (size_t i = 0; i < slack_count; ++i) {
            const auto [slack_x, slack_y] = slacks[i];
            geometries.push_back({width, height, width + slack_x, height + slack_y});
        }
    }
    return geometries;
}

class GeometrySweep : public ::testing::TestWithParam<FrameGeometry> {};

TEST_P(GeometrySweep, TouchesOnlyTheFrameArea) {
    const FrameGeometry geometry = GetParam();
    // Check-box values: on, off, and a value other than 1 that must count as
    // off; the large frames take only on and off.
    const std::vector<int32_t> check_values =
        IsLarge(geometry) ? std::vector<int32_t>{0, 1} : std::vector<int32_t>{0, 1, 2};
    for (const bool combed : {false, true}) {
        const CallPictures pictures = MakePictures(geometry, StreakPicture(combed));
        for (const int32_t interlace : check_values) {
            for (const int32_t show_map : check_values) {
                for (const int32_t passes : {0, 1, 2}) {
                    // "ｲﾝﾀｰCnt" 0: a single comb hit makes the frame combed.
                    const FrameCallSettings settings{.track = {30, 6, 40, 0, passes},
                                                     .check = {interlace, show_map}};
                    GuardedFrame call(pictures, settings);
                    call.Run();
                    const auto violations = call.Violations();
                    ASSERT_TRUE(violations.empty())
                        << call.Describe() << (combed ? ", combed" : "") << ":\n"
                        << ::testing::PrintToString(violations);
                }
            }
        }
    }
}

// rokina_plus.auf's frame path on the same sizes: whole frames and fields,
// judged or not, the comb map, motion on and off, the tuning view.
TEST_P(GeometrySweep, PlusTouchesOnlyTheFrameArea) {
    const FrameGeometry geometry = GetParam();
    struct Boxes {
        int32_t interlace, show_map, fields, motion, repairs;
    };
    const Boxes boxes[] = {{1, 0, 0, 1, 0}, {0, 0, 0, 1, 0}, {1, 0, 1, 1, 0}, {1, 1, 0, 1, 0},
                           {0, 0, 1, 0, 1}, {1, 0, 0, 0, 1}};
    for (const bool combed : {false, true}) {
        const CallPictures pictures = MakePictures(geometry, StreakPicture(combed));
        for (const Boxes& b : boxes) {
            for (const int32_t passes : {1, 2}) {
                const FrameCallSettings settings{.track = {30, 6, 40, 0, passes},
                                                 .check = {b.interlace, b.show_map, b.fields, b.motion, 1, b.repairs}};
                GuardedFrame call(pictures, settings, LinkedPlusFilterProc);
                call.Run();
                const auto violations = call.BoundaryViolations(PlusMayPaint(settings));
                ASSERT_TRUE(violations.empty()) << call.Describe() << (combed ? ", combed" : "") << ":\n"
                                                << ::testing::PrintToString(violations);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, GeometrySweep, ::testing::ValuesIn(SweepGeometries()),
                         [](const ::testing::TestParamInfo<FrameGeometry>& param) {
                             const FrameGeometry& g = param.param;
                             return std::to_string(g.width) + "x" + std::to_string(g.height) +
                                    "in" + std::to_string(g.max_width) + "x" +
                                    std::to_string(g.max_height);
                         });

}  // namespace
