#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame_host/field_judgement.h"
#include "frame_host/filter_host.h"
#include "frame_host/repair_frame.h"
#include "host/registration.h"
#include "tests/field_clips.h"
#include "host/thresholds.h"
#include "video/fields.h"
#include "video/luma_repairs.h"

namespace {

using Picture = std::vector<PixelYC>;

constexpr int32_t kWidth = 48;

// Three frames of a gently textured picture with a dark band (rows 12 to 21,
// a few lumas below black in it) and bright one-line streaks, in rows of both
// fields, that appear in one frame only.
std::vector<Picture> ThreeFrames(int32_t height) {
    struct Streak {
        int frame, row, column, length;
    };
    const Streak streaks[] = {{1, 10, 5, 20}, {1, 15, 8, 24}, {1, 26, 2, 30}, {1, 31, 20, 12},
                              {0, 24, 10, 21}, {2, 7, 12, 25}};
    std::vector<Picture> frames(3, Picture(static_cast<size_t>(kWidth * height)));
    for (int f = 0; f < 3; ++f) {
        for (int32_t r = 0; r < height; ++r) {
            for (int32_t c = 0; c < kWidth; ++c) {
                const bool dark = r >= 12 && r <= 21;
                const auto y = static_cast<int16_t>((dark ? 4 : 1200) + 10 * ((r * 7 + c * 3) % 5));
                frames[f][static_cast<size_t>(r * kWidth + c)] = {y, static_cast<int16_t>(4 * c), static_cast<int16_t>(-3 * r)};
            }
        }
        for (const int32_t at : {17 * kWidth + 30, 17 * kWidth + 31, 18 * kWidth + 40}) {
            if (at < kWidth * height) frames[f][static_cast<size_t>(at)].y = -25;
        }
    }
    for (const Streak& s : streaks) {
        if (s.row >= height) continue;
        for (int c = s.column; c < s.column + s.length; ++c) frames[s.frame][static_cast<size_t>(s.row * kWidth + c)].y += 900;
    }
    return frames;
}

// The filter's record points into the host, so the host stays where it is made.
std::unique_ptr<FilterHost> Connected(bool interlace, int32_t passes = 1) {
    int32_t track[kTrackCount];
    int32_t check[kCheckCount];
    for (int i = 0; i < kTrackCount; ++i) track[i] = kTrackSettings[i].initial;
    for (int i = 0; i < kCheckCount; ++i) check[i] = kCheckSettings[i].initial;
    track[kTrackPasses] = passes;
    check[kCheckInterlace] = interlace ? 1 : 0;
    auto host = std::make_unique<FilterHost>();
    EXPECT_TRUE(ConnectFilter(GetFilterTable(), track, check, host.get()));
    return host;
}

// The pictures of frame n's call: the frames before and after it, each the
// nearest inside the clip.
FramePictures PicturesOf(const std::vector<Picture>& clip, int32_t width, int32_t height, int n) {
    const int last = static_cast<int>(clip.size()) - 1;
    FramePictures pictures;
    pictures.previous = clip[static_cast<size_t>(n == 0 ? n : n - 1)].data();
    pictures.current = clip[static_cast<size_t>(n)].data();
    pictures.next = clip[static_cast<size_t>(n == last ? n : n + 1)].data();
    pictures.width = width;
    pictures.height = height;
    pictures.frame = n;
    pictures.frame_count = last + 1;
    return pictures;
}

// Frame n of the clip through RepairFrame; its result copied out.
Picture Filtered(const FilterHost& host, const std::vector<Picture>& clip, int32_t width, int32_t height, int n,
                 const FrameChoices& choices, int64_t* repaired = nullptr) {
    const FramePictures pictures = PicturesOf(clip, width, height, n);
    Picture edit = clip[static_cast<size_t>(n)];
    Picture temp(edit.size(), PixelYC{-999, -999, -999});
    const FrameResult result = RepairFrame(host, pictures, choices, edit.data(), temp.data());
    EXPECT_NE(result.picture, nullptr);
    if (repaired != nullptr) *repaired = result.repaired.samples;
    return Picture(result.picture, result.picture + edit.size());
}

bool Same(const Picture& a, const Picture& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].y != b[i].y || a[i].cb != b[i].cb || a[i].cr != b[i].cr) return false;
    }
    return true;
}

// Field mode gives each field what the filter gives the clip of that field
// alone, without the comb judgement, at the ends of the clip too, with one
// pass or two.
TEST(RepairFrame, EachFieldComesOutAsTheFilterGivesItsFieldClipAlone) {
    for (const auto& [height, passes] : {std::pair{33, 1}, {34, 1}, {1, 1}, {2, 1}, {3, 1}, {33, 2}, {3, 2}}) {
        SCOPED_TRACE("height " + std::to_string(height) + ", passes " + std::to_string(passes));
        const std::vector<Picture> clip = ThreeFrames(height);
        FrameChoices choices;
        choices.fields = true;
        choices.keep_footroom = false;
        std::vector<Picture> field_mode;
        const auto host = Connected(true, passes);
        for (int n = 0; n < 3; ++n) field_mode.push_back(Filtered(*host, clip, kWidth, height, n, choices));

        const int32_t top_rows = FieldRows(height, Field::kTop);
        const int32_t bottom_rows = FieldRows(height, Field::kBottom);
        const auto [tops, bottoms] = SplitClip(clip, kWidth, height);
        const auto alone = Connected(false, passes);
        choices.fields = false;
        for (int n = 0; n < 3; ++n) {
            const Picture top = Filtered(*alone, tops, kWidth, top_rows, n, choices);
            const Picture bottom = bottom_rows > 0 ? Filtered(*alone, bottoms, kWidth, bottom_rows, n, choices) : Picture();
            Picture woven(clip[0].size());
            WeaveFields(top.data(), bottom.data(), kWidth, height, woven.data());
            EXPECT_TRUE(Same(field_mode[static_cast<size_t>(n)], woven)) << "frame " << n;
            if (height == 33) {
                EXPECT_FALSE(Same(top, tops[static_cast<size_t>(n)])) << "nothing repaired in the top field of frame " << n;
                if (n == 1) {
                    EXPECT_FALSE(Same(bottom, bottoms[1])) << "nothing repaired in the bottom field";
                }
            }
        }
    }
}

// Luma the filter only lifted from below black comes back as it was, and is
// no repair unless lifts count.
TEST(RepairFrame, KeepsFootroomAndCountsOnlyRepairs) {
    const std::vector<Picture> clip = ThreeFrames(33);
    const auto host = Connected(true);
    for (const bool fields : {false, true}) {
        SCOPED_TRACE(fields ? "fields" : "whole frame");
        FrameChoices choices;
        choices.fields = fields;
        int64_t kept_count = 0;
        int64_t lifted_count = 0;
        const Picture kept = Filtered(*host, clip, kWidth, 33, 1, choices, &kept_count);
        choices.keep_footroom = false;
        choices.lifts_are_repairs = true;
        const Picture lifted = Filtered(*host, clip, kWidth, 33, 1, choices, &lifted_count);
        int64_t changed = 0;
        for (size_t i = 0; i < kept.size(); ++i) {
            changed += kept[i].y != clip[1][i].y;
            if (clip[1][i].y < 0) {
                EXPECT_EQ(kept[i].y, clip[1][i].y) << i;
                EXPECT_EQ(lifted[i].y, 0) << i;
            } else {
                EXPECT_EQ(kept[i].y, lifted[i].y) << i;
            }
        }
        EXPECT_GT(kept_count, 0);
        EXPECT_EQ(kept_count, changed);
        EXPECT_EQ(lifted_count, kept_count + 3);
    }
}

// A host whose store reads only the chunks the frame call names (and the
// frame's own picture for the rest) ends up with the result of a host that
// reads it all, and the same repairs, whatever its buffers held before:
// whole frames and fields, one pass and two, with footroom kept or lifted,
// and with the tuning view (of 4:2:0 chroma).
TEST(RepairFrame, AHostThatReadsOnlyTheChangedChunksGetsTheWholeResult) {
    const std::vector<Picture> clip = ThreeFrames(33);
    for (const int32_t passes : {1, 2}) {
        const auto host = Connected(true, passes);
        for (const bool fields : {false, true}) {
            for (const bool keep_footroom : {true, false}) {
                for (const bool paint : {false, true}) {
                    SCOPED_TRACE(std::to_string(passes) + " passes, " + (fields ? "fields" : "whole") +
                                 (keep_footroom ? ", footroom kept" : ", lifted") + (paint ? ", painted" : ""));
                    FrameChoices choices;
                    choices.fields = fields;
                    choices.keep_footroom = keep_footroom;
                    choices.lifts_are_repairs = !keep_footroom;
                    choices.paint_repairs = paint;
                    // 4:2:0: the paint colours the pixels that share a chroma sample.
                    choices.chroma_shift_x = choices.chroma_shift_y = 1;
                    int64_t repaired = 0;
                    const Picture whole = Filtered(*host, clip, kWidth, 33, 1, choices, &repaired);
                    ASSERT_FALSE(Same(whole, clip[1]));

                    const FramePictures pictures = PicturesOf(clip, kWidth, 33, 1);
                    choices.changed_chunks_read = true;
                    Picture edit(clip[1].size(), PixelYC{-999, 999, -999});
                    Picture temp(clip[1].size(), PixelYC{999, -999, 999});
                    Picture stored = clip[1];
                    const FrameResult result = RepairFrame(
                        *host, pictures, choices, edit.data(), temp.data(), nullptr,
                        [&](int32_t row_begin, int32_t row_end, const PixelYC* picture, const ChangedChunks* changed) {
                            if (changed == nullptr) return;
                            for (int32_t r = row_begin; r < row_end; ++r) {
                                for (int32_t c = 0; c < kWidth; ++c) {
                                    const size_t i = static_cast<size_t>(r * kWidth + c);
                                    if (changed->Any(r, c / ChangedChunks::kPixels)) stored[i] = picture[i];
                                }
                            }
                        });
                    ASSERT_NE(result.picture, nullptr);
                    EXPECT_EQ(result.repaired.samples, repaired);
                    EXPECT_TRUE(Same(stored, whole));
                }
            }
        }
    }
}

// The chunks a host is told of are those that differ from the frame as it
// came in, once settled: a band where the filter only lifted luma below
// black, its footroom kept, comes as unchanged (a host passes it over, and
// a frame without repairs shares the input's planes); with the lift kept,
// the lifted chunks are named. Whole frames and fields, one pass and two.
TEST(RepairFrame, ABandWhoseOnlyChangesAreFootroomLiftsComesAsUnchanged) {
    std::vector<Picture> clip = ThreeFrames(33);
    // No streak in the first band (rows 0 to 15) of frame 1, and in every
    // frame a few lumas below black there, in the bright part.
    std::copy(clip[0].begin(), clip[0].begin() + kRepairBandRows * kWidth, clip[1].begin());
    for (Picture& frame : clip) {
        for (const int32_t at : {4 * kWidth + 3, 4 * kWidth + 40, 5 * kWidth + 41}) frame[static_cast<size_t>(at)].y = -30;
    }
    for (const int32_t passes : {1, 2}) {
        const auto host = Connected(true, passes);
        for (const bool fields : {false, true}) {
            for (const bool keep_footroom : {true, false}) {
                SCOPED_TRACE(std::to_string(passes) + " passes, " + (fields ? "fields" : "whole") +
                             (keep_footroom ? ", footroom kept" : ", lifted"));
                FrameChoices choices;
                choices.fields = fields;
                choices.keep_footroom = keep_footroom;
                choices.lifts_are_repairs = !keep_footroom;
                choices.changed_chunks_read = true;
                const FramePictures pictures = PicturesOf(clip, kWidth, 33, 1);
                Picture edit(clip[1].size());
                Picture temp(clip[1].size());
                std::vector<bool> band_named;
                int32_t chunks_named = 0;
                const FrameResult result = RepairFrame(
                    *host, pictures, choices, edit.data(), temp.data(), nullptr,
                    [&](int32_t row_begin, int32_t row_end, const PixelYC* picture, const ChangedChunks* changed) {
                        band_named.push_back(changed != nullptr);
                        if (changed == nullptr) return;
                        for (int32_t r = row_begin; r < row_end; ++r) {
                            for (int32_t c = 0; c * ChangedChunks::kPixels < kWidth; ++c) {
                                if (!changed->Any(r, c)) continue;
                                ++chunks_named;
                                const size_t first = static_cast<size_t>(r * kWidth + c * ChangedChunks::kPixels);
                                EXPECT_FALSE(Same(Picture(picture + first, picture + first + ChangedChunks::kPixels),
                                                  Picture(clip[1].begin() + static_cast<ptrdiff_t>(first),
                                                          clip[1].begin() + static_cast<ptrdiff_t>(first) +
                                                              ChangedChunks::kPixels)))
                                    << "row " << r << ", chunk " << c << " is named but came back as it was";
                            }
                        }
                    });
                ASSERT_NE(result.picture, nullptr);
                ASSERT_EQ(band_named.size(), 3u);
                EXPECT_EQ(band_named[0], !keep_footroom) << "the band of lifts alone";
                EXPECT_TRUE(band_named[1]) << "the band of streaks";
                EXPECT_GT(chunks_named, 0);
            }
        }
    }
}

// A whole frame's call that judges from the comb hits the host counted
// comes out as one that measures the picture itself, combed (filtered with
// its fields' line steps) or not, with one pass and two; and it does take
// the count it is given.
TEST(RepairFrame, AWholeFrameJudgedFromTheHostsCountComesOutAsOneThatMeasures) {
    for (const int32_t passes : {1, 2}) {
        const auto host = Connected(true, passes);
        for (const bool combed : {false, true}) {
            SCOPED_TRACE(std::to_string(passes) + " passes, " + (combed ? "combed" : "not combed"));
            std::vector<Picture> clip = ThreeFrames(33);
            for (Picture& frame : clip) {
                for (size_t i = 0; combed && i < frame.size(); ++i) {
                    if ((i / kWidth) % 2 == 1) frame[i].y = static_cast<int16_t>(frame[i].y + 500);
                }
            }
            const FieldDecision judged = JudgePicture(*host, clip[1].data(), kWidth, 33);
            ASSERT_GE(judged.comb_hits, 0);
            ASSERT_EQ(judged.by_field, combed);
            FrameChoices choices;
            const Picture measured = Filtered(*host, clip, kWidth, 33, 1, choices);
            choices.comb_hits = judged.comb_hits;
            EXPECT_TRUE(Same(Filtered(*host, clip, kWidth, 33, 1, choices), measured));
            // The opposite count gives the other judgement's result.
            choices.comb_hits = combed ? 0 : INT32_MAX;
            EXPECT_FALSE(Same(Filtered(*host, clip, kWidth, 33, 1, choices), measured));
        }
    }
}

// Hosts of the linked engine keep the thresholds of their own settings:
// each gives what the plug-in's record gives after FilterUpdate with the
// same settings, whatever FilterUpdate derived last, and leaves the
// process-wide thresholds alone.
TEST(ConnectEngine, EachHostFiltersWithItsOwnThresholds) {
    const std::vector<Picture> clip = ThreeFrames(33);
    const FrameChoices choices;
    int32_t track[kTrackCount];
    int32_t check[kCheckCount];
    for (int i = 0; i < kTrackCount; ++i) track[i] = kTrackSettings[i].initial;
    for (int i = 0; i < kCheckCount; ++i) check[i] = kCheckSettings[i].initial;
    Picture through_record[2];
    for (const int i : {0, 1}) {
        track[kTrackThreshold] = i == 0 ? 30 : 100;
        FilterHost host;
        ASSERT_TRUE(ConnectFilter(GetFilterTable(), track, check, &host));
        through_record[i] = Filtered(host, clip, kWidth, 33, 1, choices);
    }
    ASSERT_FALSE(Same(through_record[0], through_record[1])) << "the thresholds make no difference";

    FilterHost defaults;
    FilterHost strict;
    track[kTrackThreshold] = 30;
    ConnectEngine(track, check, &defaults);
    track[kTrackThreshold] = 100;
    ConnectEngine(track, check, &strict);
    track[kTrackThreshold] = 0;
    EXPECT_TRUE(Same(Filtered(defaults, clip, kWidth, 33, 1, choices), through_record[0]));
    EXPECT_TRUE(Same(Filtered(strict, clip, kWidth, 33, 1, choices), through_record[1]));
    EXPECT_EQ(spike_level, 1000) << "FilterUpdate's thresholds are the last record host's";
}

}  // namespace
