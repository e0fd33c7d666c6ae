// rokina_plus.auf driven as the host editor drives it: the test program fills
// the record's host slots, calls FilterUpdate, then FilterProc for every frame
// of a clip, in order, backwards and at random, with the editor's images wider
// than the frame and exactly as wide. Every output must equal what rokina's
// frame path (RepairFrame, linked in) makes of the same frames with the
// choices that the settings stand for.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "frame_host/filter_host.h"
#include "frame_host/repair_frame.h"
#include "plugin/tests/clip.h"
#include "plugin/tests/fake_host.h"
#include "plugin/tests/plugin_loader.h"

namespace {

using Picture = std::vector<PixelYC>;

struct PlusCase {
    const char* name;
    std::array<int32_t, kTrackCount> track;
    std::array<int32_t, kPlusCheckCount> check;  // ｲﾝﾀｰﾚｰｽ, 判定表示, フィールド単位, 動き補償, 黒以下を保持, 補修箇所表示
    bool combed;     // the clip interleaves two fields
    int32_t saving;  // what is_saving answers
    // What rokina does with such frames: by field or whole, motion, footroom, paint;
    // or the filter's comb judgement map of the whole frame.
    bool fields, motion, keep_footroom, paint, comb_map;
};

// The record test expects these same five numbers as the initial track values in both plug-ins'
// records, so a changed default has to be changed in both places.
constexpr std::array<int32_t, kTrackCount> kDefaults = {30, 6, 40, 50, 1};

// The last five columns follow from the checks, where 1 means on and 2 counts as off. Fields is
// true when check[2] is on, or when check[0] is on and the clip is combed. The painted repairs and
// the comb map also need saving to be 0. TuningViewNotWhileSaving, for example, has checks {1, 0,
// 0, 1, 1, 1} on a combed clip with saving 1: fields, motion and footroom are true, but paint is
// false. In the CombMap row the other four are false because Expected leaves that branch before
// using them.
const PlusCase kPlusCases[] = {
    {"Defaults", kDefaults, {1, 0, 0, 1, 1, 0}, false, 0, false, true, true, false, false},
    {"DefaultsOnCombedFrames", kDefaults, {1, 0, 0, 1, 1, 0}, true, 0, true, true, true, false, false},
    {"ByFieldAlways", kDefaults, {1, 0, 1, 1, 1, 0}, false, 0, true, true, true, false, false},
    {"ByFieldWithoutJudgement", kDefaults, {0, 0, 1, 1, 1, 0}, true, 0, true, true, true, false, false},
    {"NoJudgementWholeFrames", kDefaults, {0, 0, 0, 1, 1, 0}, true, 0, false, true, true, false, false},
    {"MotionOff", kDefaults, {1, 0, 0, 0, 1, 0}, true, 0, true, false, true, false, false},
    {"LiftsKept", kDefaults, {1, 0, 0, 1, 0, 0}, false, 0, false, true, false, false, false},
    {"TuningView", kDefaults, {1, 0, 0, 1, 1, 1}, true, 0, true, true, true, true, false},
    {"TuningViewNotWhileSaving", kDefaults, {1, 0, 0, 1, 1, 1}, true, 1, true, true, true, false, false},
    {"TuningViewWithoutJudgement", kDefaults, {0, 0, 0, 1, 0, 1}, false, 0, false, true, false, true, false},
    {"CombMap", kDefaults, {1, 1, 0, 1, 1, 0}, true, 0, false, false, false, false, true},
    {"CombMapNotWhileSaving", kDefaults, {1, 1, 0, 1, 1, 0}, true, 1, true, true, true, false, false},
    {"CombMapNeedsJudgement", kDefaults, {0, 1, 0, 1, 1, 0}, false, 0, false, true, true, false, false},
    {"CheckValueTwoIsOff", kDefaults, {1, 0, 2, 2, 2, 2}, false, 0, false, false, false, false, false},
    {"LowThresholdsTwoPasses", {10, 2, 20, 5, 2}, {1, 0, 0, 1, 1, 0}, true, 0, true, true, true, false, false},
};

void PrintTo(const PlusCase& c, std::ostream* out) { *out << c.name; }

// The frame area of an image, rows `width` apart.
Picture FrameArea(const TestImage& image) {
    Picture picture;
    for (int32_t r = 0; r < image.height; ++r) {
        for (int32_t c = 0; c < image.width; ++c) picture.push_back(image.at(r, c));
    }
    return picture;
}

// The same clip in images exactly as wide and high as the frame.
Clip WithoutMargins(const Clip& clip) {
    Clip tight = clip;
    for (TestImage& image : tight.frames) {
        // The pixels are gathered before max_width and max_height shrink, while the image still
        // describes the layout they are stored in.
        image.pixels = FrameArea(image);
        image.max_width = image.width;
        image.max_height = image.height;
    }
    return tight;
}

// What rokina's frame path makes of frame n of `clip`.
Picture Expected(const PlusCase& c, const Clip& clip, int32_t n) {
    std::vector<Picture> frames;
    for (const TestImage& image : clip.frames) frames.push_back(FrameArea(image));
    const TestImage& shape = clip.frames[0];
    const int32_t last = static_cast<int32_t>(frames.size()) - 1;
    int32_t track[kTrackCount];
    std::copy(c.track.begin(), c.track.end(), track);
    // Both checks are on only for the comb map. In the other cases the table has already settled
    // whether to work by field, and that reaches RepairFrame through choices.fields.
    int32_t check[kCheckCount] = {c.comb_map ? 1 : 0, c.comb_map ? 1 : 0};
    FilterHost host;
    ConnectEngine(track, check, &host);

    FramePictures pictures;
    // At the ends of the clip the frame stands in for its missing neighbour. With six frames, n =
    // 0 gets pictures 0, 0, 1 and n = 5 gets 4, 5, 5.
    pictures.previous = frames[static_cast<size_t>(n == 0 ? n : n - 1)].data();
    pictures.current = frames[static_cast<size_t>(n)].data();
    pictures.next = frames[static_cast<size_t>(n == last ? n : n + 1)].data();
    pictures.width = shape.width;
    pictures.height = shape.height;
    pictures.frame = n;
    pictures.frame_count = last + 1;
    FrameChoices choices;
    choices.fields = c.fields;
    choices.motion = c.motion;
    choices.keep_footroom = c.keep_footroom;
    // One check governs both choices: when the footroom is not kept, lifts count as repairs, so
    // the two are always opposites here.
    choices.lifts_are_repairs = !c.keep_footroom;
    choices.paint_repairs = c.paint;
    Picture edit = frames[static_cast<size_t>(n)];
    Picture temp(edit.size());
    NeighbourScratch scratch;
    if (c.comb_map) {
        // The map replaces the picture as the filter draws it.
        FrameNeighbours served{{pictures.previous, pictures.current, pictures.next}, n, last + 1};
        FrameProcInfo info{};
        info.edit_image = edit.data();
        info.temp_image = temp.data();
        info.width = info.max_width = shape.width;
        info.height = info.max_height = shape.height;
        info.frame = n;
        info.frame_count = last + 1;
        info.edit_handle = &served;
        EXPECT_EQ(FilterOneFrame(host, &info), 1);
        // The result is read through info.edit_image and not from edit, because the call may have
        // exchanged the two buffers. It is copied before both go out of scope.
        return Picture(info.edit_image, info.edit_image + edit.size());
    }
    const FrameResult result = RepairFrame(host, pictures, choices, edit.data(), temp.data(), &scratch);
    EXPECT_NE(result.picture, nullptr);
    return Picture(result.picture, result.picture + edit.size());
}

// Compares the margins to the right of and below the frame, component by component, and reports
// the first difference. Images without margins have no such pixels and succeed.
testing::AssertionResult KeptOutsideFrame(const TestImage& before, const TestImage& after) {
    for (int32_t r = 0; r < before.max_height; ++r) {
        for (int32_t c = 0; c < before.max_width; ++c) {
            if (r < before.height && c < before.width) continue;
            const PixelYC a = before.at(r, c), b = after.at(r, c);
            if (a.y != b.y || a.cb != b.cb || a.cr != b.cr) {
                return testing::AssertionFailure() << "pixel outside the frame changed at row " << r << ", column " << c;
            }
        }
    }
    return testing::AssertionSuccess();
}

// Frame n through the plug-in: its output's frame area, after checking that
// the call kept to the frame area of its two buffers.
Picture ThroughPlugin(FilterTable* plugin, Clip& clip, int32_t n) {
    TestImage edit = clip.frames[static_cast<size_t>(n)];
    TestImage temp = edit;
    // The temp buffer starts with a conspicuous pixel in every place, margins included. Output
    // pixels that the plug-in fails to write then show up as differences from the expected
    // picture, and stray writes show up in the margins.
    std::fill(temp.pixels.begin(), temp.pixels.end(), PixelYC{-1234, 77, -77});
    const TestImage edit_before = edit;
    const TestImage temp_before = temp;
    FrameProcInfo info = FrameOf(edit, temp);
    info.frame = n;
    info.frame_count = static_cast<int32_t>(clip.frames.size());
    info.edit_handle = &clip;
    EXPECT_EQ(plugin->frame_callback(plugin, &info), 1);
    // The output may be left in either buffer, but the two pointers must still name both of them.
    // If edit_image points to temp while temp_image does too, the check below fails.
    const bool exchanged = info.edit_image == temp.data();
    EXPECT_TRUE(exchanged ? info.temp_image == edit.data()
                          : info.edit_image == edit.data() && info.temp_image == temp.data())
        << "edit_image and temp_image are not the two buffers";
    EXPECT_TRUE(KeptOutsideFrame(edit_before, edit)) << "edit buffer";
    EXPECT_TRUE(KeptOutsideFrame(temp_before, temp)) << "temp buffer";
    return FrameArea(exchanged ? temp : edit);
}

bool Same(const Picture& a, const Picture& b) {
    // The sizes are compared first because this form of std::equal takes no end for b and would
    // read past a shorter one.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const PixelYC& p, const PixelYC& q) {
               return p.y == q.y && p.cb == q.cb && p.cr == q.cr;
           });
}

class PlusAsHost : public testing::TestWithParam<PlusCase> {};

TEST_P(PlusAsHost, EveryFrameInAnyOrderIsRokinasFramePath) {
    const PlusCase& c = GetParam();
    const GetFilterTableFn get_filter_table = LoadGetFilterTable(kPlusPlugin);
    ASSERT_NE(get_filter_table, nullptr);
    FilterTable* plugin = get_filter_table();
    ASSERT_NE(plugin, nullptr);
    // The plug-in is about to be given an array of kPlusCheckCount values, so its record must
    // declare exactly that many checks.
    ASSERT_EQ(plugin->check_count, kPlusCheckCount);

    std::array<int32_t, kTrackCount> track = c.track;
    std::array<int32_t, kPlusCheckCount> check = c.check;
    HostServices services = FakeHostServices();
    plugin->track = track.data();
    plugin->check = check.data();
    plugin->host_services = &services;
    ASSERT_EQ(plugin->update_callback(plugin), 1);

    Clip wide = MakeDropoutClip(6, c.combed, true);
    wide.saving = c.saving;
    // The copy is made after saving is set, so both clips give the same answer to is_saving.
    Clip tight = WithoutMargins(wide);
    const int32_t frames = static_cast<int32_t>(wide.frames.size());
    std::vector<Picture> expected;
    bool changed = false;
    for (int32_t n = 0; n < frames; ++n) {
        // The expected pictures hold the frame area alone, without margins, so one set made from
        // the wide clip serves the tight clip as well.
        expected.push_back(Expected(c, wide, n));
        changed = changed || !Same(expected.back(), FrameArea(wide.frames[static_cast<size_t>(n)]));
    }
    // One changed frame in the clip is enough. If none changed, a plug-in that does nothing would
    // pass every comparison.
    EXPECT_TRUE(changed) << "the clip exercises no repair";

    std::vector<int32_t> order(static_cast<size_t>(frames));
    std::iota(order.begin(), order.end(), 0);
    std::vector<std::vector<int32_t>> orders = {order, {order.rbegin(), order.rend()}};
    // The fixed seed repeats the same orders on each run with a given standard library, so a
    // failure can be reproduced. Each shuffle starts from the order the previous one left, and
    // orders keeps its own copy.
    std::mt19937 random(5);
    for (int k = 0; k < 3; ++k) {
        std::shuffle(order.begin(), order.end(), random);
        orders.push_back(order);
    }
    // The settings were updated once, before these loops, and nothing resets the plug-in between
    // orders or clips. Whatever it carries from one call to the next must therefore survive jumps,
    // repeats and a change of image width. The backward order, for instance, begins with the frame
    // that the forward order ended on, and the first tight frame follows directly on the last wide
    // one. With six frames this makes 2 * 5 * 6 = 60 calls for each case.
    for (Clip* clip : {&wide, &tight}) {
        for (const std::vector<int32_t>& asked : orders) {
            for (const int32_t n : asked) {
                // The number after "asked after" is the first frame of the whole order, which
                // helps to tell the orders apart. It is not the frame asked just before.
                SCOPED_TRACE(std::string(clip == &wide ? "images wider than the frame" : "images as wide as the frame") +
                             ", frame " + std::to_string(n) + " asked after " + std::to_string(asked.front()));
                EXPECT_TRUE(Same(ThroughPlugin(plugin, *clip, n), expected[static_cast<size_t>(n)]));
            }
        }
    }
    // The record outlives this test while track, check and services are locals, so the slots must
    // not keep pointing to them.
    plugin->track = nullptr;
    plugin->check = nullptr;
    plugin->host_services = nullptr;
}

// GoogleTest takes only letters, digits and underscores in these generated names and requires them
// to be unique, which binds the name of any case added to the table.
INSTANTIATE_TEST_SUITE_P(Cases, PlusAsHost, testing::ValuesIn(kPlusCases),
                         [](const testing::TestParamInfo<PlusCase>& param_info) { return std::string(param_info.param.name); });

}  // namespace
