// Motion-compensated neighbours in the host's frame call: thin detail that
// moves is kept, a dropout over moving detail is still repaired, and without
// motion the filter gets the neighbour frames exactly as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "frame_host/filter_host.h"
#include "frame_host/repair_frame.h"
#include "engine/engine.h"
#include "host/registration.h"
#include "tools/seeded_random.h"

namespace {

using Picture = std::vector<PixelYC>;

constexpr int32_t kWidth = 192;
constexpr int32_t kHeight = 128;

// A smooth textured scene with thin bright lines one row high (the bars of
// a title, a wire), seen through a window that moves (dx, dy) per frame.
class Scene {
public:
    Scene() : pixels_(static_cast<size_t>(kSide) * kSide) {
        SeededRandom random(21);
        std::vector<int32_t> noise(pixels_.size());
        for (int32_t& n : noise) n = random.Between(0, 1600);
        for (int32_t y = 0; y < kSide; ++y) {
            for (int32_t x = 0; x < kSide; ++x) {
                int32_t sum = 0;
                for (int32_t d = -3; d <= 3; ++d) {
                    sum += noise[static_cast<size_t>(std::clamp(y + d, 0, kSide - 1)) * kSide + x] +
                           noise[static_cast<size_t>(y) * kSide + std::clamp(x + d, 0, kSide - 1)];
                }
                const bool line = y % 12 == 5 && x % 64 < 40;
                pixels_[static_cast<size_t>(y) * kSide + x] = {
                    static_cast<int16_t>(800 + sum / 14 + (line ? 1800 : 0)), static_cast<int16_t>(x - 150),
                    static_cast<int16_t>(100 - y / 2)};
            }
        }
    }

    // Frame `n` of a clip that pans by (dx, dy) per frame.
    Picture Frame(int n, int32_t dx, int32_t dy) const {
        Picture picture(static_cast<size_t>(kWidth) * kHeight);
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                picture[static_cast<size_t>(y) * kWidth + x] =
                    pixels_[static_cast<size_t>(y + 40 + n * dy) * kSide + x + 40 + n * dx];
            }
        }
        return picture;
    }

private:
    static constexpr int32_t kSide = 320;
    Picture pixels_;
};

FilterHost Connected() {
    int32_t track[kTrackCount];
    int32_t check[kCheckCount];
    for (int i = 0; i < kTrackCount; ++i) track[i] = kTrackSettings[i].initial;
    for (int i = 0; i < kCheckCount; ++i) check[i] = kCheckSettings[i].initial;
    check[kCheckInterlace] = 0;
    FilterHost host;
    EXPECT_TRUE(ConnectFilter(GetFilterTable(), track, check, &host));
    return host;
}

// The middle frame of `clip` through RepairFrame, with the pictures' luma
// pyramids built by the host beforehand or not.
Picture Middle(const FilterHost& host, const std::vector<Picture>& clip, const FrameChoices& choices,
               NeighbourScratch* scratch, bool luma_built = false) {
    FramePictures pictures{clip[0].data(), clip[1].data(), clip[2].data(), kWidth, kHeight, 1, 3};
    PictureLuma luma[3];
    for (int i = 0; i < 3 && luma_built; ++i) {
        BuildPictureLuma(clip[static_cast<size_t>(i)].data(), kWidth, kHeight, choices.fields, choices.motion_settings,
                         &luma[i]);
        pictures.luma[i] = &luma[i];
    }
    Picture edit = clip[1];
    Picture temp(edit.size());
    const FrameResult result = RepairFrame(host, pictures, choices, edit.data(), temp.data(), scratch);
    EXPECT_NE(result.picture, nullptr);
    return Picture(result.picture, result.picture + edit.size());
}

int64_t Changed(const Picture& a, const Picture& b) {
    int64_t changed = 0;
    for (size_t i = 0; i < a.size(); ++i) changed += a[i].y != b[i].y || a[i].cb != b[i].cb || a[i].cr != b[i].cr;
    return changed;
}

struct Case {
    const char* name;
    bool fields;
    int32_t dx, dy;  // per frame; in field mode a field moves dy / 2 field rows
};

class MotionNeighbours : public testing::TestWithParam<Case> {};

TEST_P(MotionNeighbours, KeepMovingThinLinesThatFixedNeighboursErase) {
    const Case& c = GetParam();
    const Scene scene;
    const std::vector<Picture> clip = {scene.Frame(0, c.dx, c.dy), scene.Frame(1, c.dx, c.dy),
                                       scene.Frame(2, c.dx, c.dy)};
    const FilterHost host = Connected();
    FrameChoices choices;
    choices.fields = c.fields;
    NeighbourScratch scratch;
    const Picture fixed = Middle(host, clip, choices, &scratch);
    EXPECT_GT(Changed(fixed, clip[1]), 200) << "the fixed neighbours make the moving lines look like dropouts";
    choices.motion = true;
    EXPECT_EQ(Changed(Middle(host, clip, choices, &scratch), clip[1]), 0);
    EXPECT_EQ(Changed(Middle(host, clip, choices, &scratch, true), clip[1]), 0) << "with the pyramids built before";
}

TEST_P(MotionNeighbours, StillRepairADropoutOverMovingDetail) {
    const Case& c = GetParam();
    const Scene scene;
    std::vector<Picture> clip = {scene.Frame(0, c.dx, c.dy), scene.Frame(1, c.dx, c.dy), scene.Frame(2, c.dx, c.dy)};
    const Picture clean = clip[1];
    for (int32_t x = 60; x < 110; ++x) clip[1][static_cast<size_t>(74) * kWidth + x].y += 1500;
    const FilterHost host = Connected();
    FrameChoices choices;
    choices.fields = c.fields;
    choices.motion = true;
    NeighbourScratch scratch;
    const Picture repaired = Middle(host, clip, choices, &scratch);
    EXPECT_EQ(Changed(repaired, clip[1]), 50) << "the dropout's pixels and nothing else";
    EXPECT_EQ(Changed(Middle(host, clip, choices, &scratch, true), repaired), 0) << "with the pyramids built before";
    for (int32_t x = 60; x < 110; ++x) {
        const size_t i = static_cast<size_t>(74) * kWidth + x;
        EXPECT_LT(std::abs(repaired[i].y - clean[i].y), 300) << "column " << x;
    }
}

INSTANTIATE_TEST_SUITE_P(Pans, MotionNeighbours,
                         testing::Values(Case{"frames", false, 3, 2}, Case{"fields", true, -2, 4},
                                         Case{"fast", false, 14, -10}),
                         [](const testing::TestParamInfo<Case>& param) { return param.param.name; });

// Without motion the filter gets the neighbour frames as they are, scratch
// or not: the frame call is the one of a host without motion compensation.
TEST(MotionNeighboursOff, HandTheFilterTheFramesAsTheyAre) {
    const Scene scene;
    const std::vector<Picture> clip = {scene.Frame(0, 3, 2), scene.Frame(1, 3, 2), scene.Frame(2, 3, 2)};
    const FilterHost host = Connected();
    for (const bool fields : {false, true}) {
        FrameChoices choices;
        choices.fields = fields;
        NeighbourScratch scratch;
        const Picture with_scratch = Middle(host, clip, choices, &scratch);
        const Picture without = Middle(host, clip, choices, nullptr);
        EXPECT_EQ(Changed(with_scratch, without), 0);
        // The frame call itself, with the frames as the neighbours.
        FrameNeighbours neighbours{{clip[0].data(), clip[1].data(), clip[2].data()}, 1, 3};
        Picture edit = clip[1];
        Picture temp(edit.size());
        if (!fields) {
            FrameProcInfo info{};
            info.edit_image = edit.data();
            info.temp_image = temp.data();
            info.width = info.max_width = kWidth;
            info.height = info.max_height = kHeight;
            info.frame = 1;
            info.frame_count = 3;
            info.edit_handle = &neighbours;
            ASSERT_EQ(FilterOneFrame(host, &info), 1);
            EXPECT_EQ(Changed(Picture(info.edit_image, info.edit_image + edit.size()), without), 0);
        }
    }
}

// The engine linked in reads the neighbour pictures through the block
// shifts; a plug-in's filter gets moved copies of them. Both must see the
// same neighbour pixels: at the picture's edges (shifts past them repeat the
// edge), with blocks that groups of pixels straddle, in both passes, whole
// frames and fields, and at the ends of the clip.
extern "C" int PluginLikeFilter(FilterTable* table, FrameProcInfo* info) { return FilterProc(table, info); }

TEST(MotionNeighboursThroughShifts, SeeWhatMovedCopiesHold) {
    const Scene scene;
    std::vector<Picture> clip = {scene.Frame(0, 14, -10), scene.Frame(1, 14, -10), scene.Frame(2, 14, -10)};
    SeededRandom random(5);
    for (Picture& frame : clip) {
        for (int streak = 0; streak < 120; ++streak) {
            const int32_t y = random.Between(2, kHeight - 3);
            const int32_t x0 = random.Between(0, kWidth - 2);
            const int16_t lift = static_cast<int16_t>(random.Between(0, 1) != 0 ? 1400 : -700);
            for (int32_t x = x0; x < std::min(kWidth, x0 + random.Between(1, 30)); ++x) {
                frame[static_cast<size_t>(y) * kWidth + x].y += lift;
            }
        }
    }
    int32_t track[kTrackCount];
    int32_t check[kCheckCount];
    for (int i = 0; i < kTrackCount; ++i) track[i] = kTrackSettings[i].initial;
    for (int i = 0; i < kCheckCount; ++i) check[i] = kCheckSettings[i].initial;
    track[kTrackThreshold] = 4;  // many pixels look like spikes and are compared
    track[kTrackMinRun] = 1;
    FilterTable plugin = *GetFilterTable();
    plugin.frame_callback = PluginLikeFilter;
    for (const int32_t passes : {1, 2}) {
        track[kTrackPasses] = passes;
        FilterHost linked;
        FilterHost copies;
        ASSERT_TRUE(ConnectFilter(GetFilterTable(), track, check, &linked));
        ASSERT_TRUE(ConnectFilter(&plugin, track, check, &copies));
        ASSERT_TRUE(ReadsBlockShifts(linked));
        ASSERT_FALSE(ReadsBlockShifts(copies));
        for (const bool fields : {false, true}) {
            for (const int32_t block : {16, 12, 7}) {
                for (const int64_t frame : {0, 1, 2}) {
                    FrameChoices choices;
                    choices.fields = fields;
                    choices.motion = true;
                    choices.motion_settings.block = block;
                    const size_t at = static_cast<size_t>(frame);
                    FramePictures pictures{clip[at == 0 ? 0 : at - 1].data(), clip[at].data(),
                                           clip[std::min<size_t>(at + 1, 2)].data(), kWidth, kHeight, frame, 3};
                    Picture results[2];
                    int64_t moved_copies = 0;
                    for (int i = 0; i < 2; ++i) {
                        NeighbourScratch scratch;
                        Picture edit = clip[at];
                        Picture temp(edit.size());
                        const FrameResult result =
                            RepairFrame(i == 0 ? linked : copies, pictures, choices, edit.data(), temp.data(), &scratch);
                        ASSERT_NE(result.picture, nullptr);
                        results[i].assign(result.picture, result.picture + edit.size());
                        moved_copies += scratch.aligned_pixels > 0;
                    }
                    EXPECT_EQ(moved_copies, 1) << "only the plug-in's filter gets moved copies";
                    EXPECT_GT(Changed(results[0], clip[at]), 100);
                    EXPECT_EQ(Changed(results[0], results[1]), 0)
                        << passes << " passes, fields " << fields << ", block " << block << ", frame " << frame;
                }
            }
        }
    }
}

}  // namespace
