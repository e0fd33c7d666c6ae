// The test program as the host: it fills the plug-in's record with its own
// settings arrays and services, calls FilterUpdate and FilterProc through the
// record's slots for every frame of a clip, and requires every output to equal,
// byte for byte, what the engine linked into this program makes of the same
// frame.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>

#include "engine/engine.h"
#include "host/thresholds.h"
#include "plugin/tests/clip.h"
#include "plugin/tests/fake_host.h"
#include "plugin/tests/plugin_loader.h"

namespace {

struct HostCase {
    const char* name;
    std::array<int32_t, kTrackCount> track;
    std::array<int32_t, kCheckCount> check;
    bool combed;     // the clip interleaves two fields
    int32_t saving;  // what is_saving answers
};

const HostCase kHostCases[] = {
    {"FrameMode", {30, 6, 40, 50, 1}, {0, 0}, false, 0},
    {"FrameModeAfterCombJudgement", {30, 6, 40, 50, 1}, {1, 0}, false, 0},
    {"FrameModeTwoPasses", {30, 3, 40, 50, 2}, {0, 0}, false, 0},
    {"FieldMode", {30, 6, 40, 50, 1}, {1, 0}, true, 0},
    {"FieldModeTwoPasses", {30, 3, 40, 50, 2}, {1, 0}, true, 0},
    {"MapDisplayCombed", {30, 6, 40, 50, 1}, {1, 1}, true, 0},
    {"MapDisplayNotCombed", {30, 6, 40, 50, 1}, {1, 1}, false, 0},
    {"MapIgnoredWhileSaving", {30, 6, 40, 50, 1}, {1, 1}, true, 1},
    {"LowThresholds", {10, 2, 20, 5, 2}, {1, 0}, true, 0},
};

void PrintTo(const HostCase& c, std::ostream* out) { *out << c.name; }

// One frame call as the host sees it: the result, both buffers afterwards,
// and which of them edit_image points to.
struct FrameRun {
    int result = 0;
    TestImage buffers[2];
    int output = -1;
};

FrameRun RunFrame(FrameCallbackFn frame_callback, FilterTable* table, Clip& clip, int32_t frame) {
    FrameRun run;
    run.buffers[0] = clip.frames[static_cast<size_t>(frame)];
    run.buffers[1] = run.buffers[0];
    run.buffers[1].pixels.assign(run.buffers[0].pixels.size(), PixelYC{-1234, 77, -77});
    FrameProcInfo info = FrameOf(run.buffers[0], run.buffers[1]);
    info.frame = frame;
    info.frame_count = static_cast<int32_t>(clip.frames.size());
    info.edit_handle = &clip;
    run.result = frame_callback(table, &info);
    if (info.edit_image == run.buffers[0].data() && info.temp_image == run.buffers[1].data()) {
        run.output = 0;
    } else if (info.edit_image == run.buffers[1].data() && info.temp_image == run.buffers[0].data()) {
        run.output = 1;
    }
    return run;
}

// Fills the host's slots of the plug-in's record for one test and empties
// them again afterwards, as a freshly loaded record has them.
class HostSlots {
public:
    HostSlots(FilterTable* table, int32_t* track, int32_t* check, HostServices* services)
        : table_(table) {
        table_->track = track;
        table_->check = check;
        table_->host_services = services;
    }
    ~HostSlots() {
        table_->track = nullptr;
        table_->check = nullptr;
        table_->host_services = nullptr;
    }
    HostSlots(const HostSlots&) = delete;
    HostSlots& operator=(const HostSlots&) = delete;

private:
    FilterTable* table_;
};

class PluginAsHost : public testing::TestWithParam<HostCase> {};

TEST_P(PluginAsHost, EveryFrameEqualsTheLinkedEngine) {
    const HostCase& c = GetParam();
    const GetFilterTableFn get_filter_table = LoadGetFilterTable();
    ASSERT_NE(get_filter_table, nullptr);
    FilterTable* plugin = get_filter_table();
    ASSERT_NE(plugin, nullptr);

    Clip clip = MakeDropoutClip(5, c.combed);
    clip.saving = c.saving;
    std::array<int32_t, kTrackCount> track = c.track;
    std::array<int32_t, kCheckCount> check = c.check;
    HostServices services = FakeHostServices();
    const HostSlots slots(plugin, track.data(), check.data(), &services);

    FilterTable linked{};
    linked.track = track.data();
    linked.check = check.data();
    linked.host_services = &services;
    ASSERT_EQ(plugin->update_callback(plugin), 1);
    ASSERT_EQ(FilterUpdate(&linked), 1);

    bool picture_changed = false;
    for (int32_t frame = 0; frame < static_cast<int32_t>(clip.frames.size()); ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const FrameRun through_plugin = RunFrame(plugin->frame_callback, plugin, clip, frame);
        const FrameRun through_engine = RunFrame(FilterProc, &linked, clip, frame);
        EXPECT_EQ(through_plugin.result, through_engine.result);
        ASSERT_NE(through_plugin.output, -1) << "edit_image and temp_image not exchanged cleanly";
        EXPECT_EQ(through_plugin.output, through_engine.output);
        for (int b = 0; b < 2; ++b) {
            EXPECT_TRUE(SameBuffer(through_engine.buffers[b], through_plugin.buffers[b]))
                << (b == through_plugin.output ? "edit_image" : "temp_image")
                << " from the plug-in differs from the linked engine's";
        }
        const TestImage& output = through_plugin.buffers[through_plugin.output];
        picture_changed = picture_changed ||
                          !SameBuffer(clip.frames[static_cast<size_t>(frame)], output);
    }
    // An unchanged clip would make the comparison prove nothing.
    EXPECT_TRUE(picture_changed) << "the clip exercises no repair";
}

INSTANTIATE_TEST_SUITE_P(Cases, PluginAsHost, testing::ValuesIn(kHostCases),
                         [](const testing::TestParamInfo<HostCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

// The field-mode cases are only worth their name when the combed clip, and
// only that one, is judged combed with the default settings.
TEST(DropoutClip, IsJudgedCombedOnlyWhenInterleaved) {
    std::array<int32_t, kTrackCount> track = {30, 6, 40, 50, 1};
    const int32_t comb_count_limit = track[kTrackCombCount] * 10;
    for (const bool combed : {false, true}) {
        Clip clip = MakeDropoutClip(1, combed);
        const FrameProcInfo info = FrameOf(clip.frames[0], clip.frames[0]);
        const int32_t comb_count = DetectComb(&info, clip.frames[0].data(), nullptr, false,
                                              ThresholdsOfTracks(track.data()));
        EXPECT_EQ(comb_count > comb_count_limit, combed) << "comb count " << comb_count;
    }
}

TEST(PluginEntry, ReturnsTheSameRecordOnEveryCall) {
    const GetFilterTableFn get_filter_table = LoadGetFilterTable();
    ASSERT_NE(get_filter_table, nullptr);
    FilterTable* first = get_filter_table();
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(get_filter_table(), first);
}

}  // namespace
