#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clip.h"
#include "harness.h"
#include "tests/field_clips.h"
#include "video/fields.h"
#include "video/picture_conversion.h"
#include "video/raw_frame.h"
#include "video/repair_paint.h"

namespace {

using Picture = std::vector<PixelYC>;

std::vector<Picture> PicturesOf(const Clip& clip) {
    const FrameScales scales = MakeFrameScales(clip.format);
    std::vector<Picture> pictures;
    for (const auto& frame : clip.frames) {
        pictures.emplace_back(static_cast<size_t>(clip.format.width) * static_cast<size_t>(clip.format.height));
        SamplesToPicture(clip.layout, scales, frame.data(), pictures.back().data());
    }
    return pictures;
}

std::string RawOf(const std::vector<Picture>& pictures) {
    std::string raw;
    for (const Picture& picture : pictures) {
        std::string bytes(picture.size() * kRawBytesPerPixel, '\0');
        PictureToRaw(picture.data(), picture.size(), reinterpret_cast<uint8_t*>(bytes.data()));
        raw += bytes;
    }
    return raw;
}

std::vector<Picture> PicturesOfRaw(const std::string& raw, size_t pixels) {
    std::vector<Picture> pictures;
    for (size_t at = 0; at + pixels * kRawBytesPerPixel <= raw.size(); at += pixels * kRawBytesPerPixel) {
        pictures.emplace_back(pixels);
        RawToPicture(reinterpret_cast<const uint8_t*>(raw.data()) + at, pixels, pictures.back().data());
    }
    return pictures;
}

// Field mode (either order) gives each field clip what rokina gives that
// clip alone, at an odd height too; the raw frames are the filter's own.
TEST(Fields, EachFieldClipComesOutAsTheFilterGivesItAlone) {
    ScratchDir dir;
    constexpr int32_t kWidth = 320;
    constexpr int32_t kHeight = 239;  // the top field has 120 rows, the bottom one 119
    std::vector<Picture> frames = PicturesOf(WovenClipWithStreaks(8));
    for (Picture& frame : frames) frame.resize(static_cast<size_t>(kWidth * kHeight));
    const int32_t top_rows = FieldRows(kHeight, Field::kTop);
    const int32_t bottom_rows = FieldRows(kHeight, Field::kBottom);
    const auto [tops, bottoms] = SplitClip(frames, kWidth, kHeight);
    WriteFile(dir.Path("in.raw"), RawOf(frames));
    WriteFile(dir.Path("top.raw"), RawOf(tops));
    WriteFile(dir.Path("bottom.raw"), RawOf(bottoms));
    const std::string size = std::to_string(kWidth) + "x";
    ASSERT_EQ(Shell(Rokina() + " -q --raw " + size + std::to_string(kHeight) + " --fields tff " + dir.Path("in.raw") +
                    " " + dir.Path("tff.raw")),
              0);
    ASSERT_EQ(Shell(Rokina() + " -q --raw " + size + std::to_string(kHeight) + " --fields bff " + dir.Path("in.raw") +
                    " " + dir.Path("bff.raw")),
              0);
    ASSERT_EQ(Shell(Rokina() + " -q --no-interlace --raw " + size + std::to_string(top_rows) + " " +
                    dir.Path("top.raw") + " " + dir.Path("top_out.raw")),
              0);
    ASSERT_EQ(Shell(Rokina() + " -q --no-interlace --raw " + size + std::to_string(bottom_rows) + " " +
                    dir.Path("bottom.raw") + " " + dir.Path("bottom_out.raw")),
              0);
    const std::string tff = ReadFile(dir.Path("tff.raw"));
    EXPECT_TRUE(tff == ReadFile(dir.Path("bff.raw")));
    const std::vector<Picture> top_out = PicturesOfRaw(ReadFile(dir.Path("top_out.raw")), tops[0].size());
    const std::vector<Picture> bottom_out = PicturesOfRaw(ReadFile(dir.Path("bottom_out.raw")), bottoms[0].size());
    ASSERT_EQ(top_out.size(), frames.size());
    ASSERT_EQ(bottom_out.size(), frames.size());
    std::vector<Picture> woven;
    for (size_t f = 0; f < frames.size(); ++f) {
        woven.emplace_back(frames[f].size());
        WeaveFields(top_out[f].data(), bottom_out[f].data(), kWidth, kHeight, woven.back().data());
    }
    EXPECT_TRUE(tff == RawOf(woven));
    EXPECT_NE(RawOf(top_out), RawOf(tops)) << "nothing repaired in the top fields";
    EXPECT_NE(RawOf(bottom_out), RawOf(bottoms)) << "nothing repaired in the bottom fields";
}

// A field of 4:2:0 is a picture of its own, chroma included: each chroma
// row belongs to one field (even rows to the top one), as ffmpeg's field
// filter splits them. Each field of the frames filtered by field comes out
// as rokina gives the clip of that field split off alone, with and without
// motion, at odd heights too; in 4:2:2 as before.
TEST(Fields, EachFieldIsThePictureFfmpegSplitsOffChromaIncluded) {
    struct SplitCase {
        const char* pixel_format;
        int height;
        const char* motion;
    };
    // (A height of 4k + 2 leaves the bottom field's last row without a
    // chroma row of its own, which ffmpeg's split then reads past the plane.)
    const SplitCase cases[] = {
        {"yuv420p", 239, "on"}, {"yuv420p", 239, "off"}, {"yuv420p", 240, "on"},
        {"yuv420p", 237, "off"}, {"yuv422p", 239, "on"},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(std::string(c.pixel_format) + " height " + std::to_string(c.height) + " motion " + c.motion);
        ScratchDir dir;
        Clip clip = ParseClip(FfmpegClip("testsrc2=size=320x240:rate=50", c.pixel_format, 8,
                                         "tinterlace=mode=interleave_top,setfield=tff,crop=320:" +
                                             std::to_string(c.height) + ":0:0:exact=1"));
        ASSERT_EQ(clip.format.height, c.height);
        std::vector<Streak> streaks;
        for (int f = 0; f < 8; ++f) {
            streaks.push_back({f, 30 + 23 * f, 12 + 9 * f, 28});
            streaks.push_back({f, 41 + 17 * f, 150 - 7 * f, 22});
        }
        DrawStreaks(&clip, streaks);
        WriteFile(dir.Path("in.y4m"), SerializeClip(clip));
        const std::string motion = std::string(" --motion ") + c.motion + " ";
        const std::string split = "ffmpeg -v error -nostdin -y -i ";
        ASSERT_EQ(Shell(Rokina() + " -q --fields tff" + motion + dir.Path("in.y4m") + " " + dir.Path("out.y4m")), 0);
        for (const char* field : {"top", "bottom"}) {
            SCOPED_TRACE(field);
            const std::string name = field;
            ASSERT_EQ(Shell(split + dir.Path("in.y4m") + " -vf field=" + name + " -f yuv4mpegpipe " +
                            dir.Path(name + ".y4m")),
                      0);
            ASSERT_EQ(Shell(Rokina() + " -q --fields off --no-interlace" + motion + dir.Path(name + ".y4m") + " " +
                            dir.Path(name + "-alone.y4m")),
                      0);
            ASSERT_EQ(Shell(split + dir.Path("out.y4m") + " -vf field=" + name + " -f yuv4mpegpipe " +
                            dir.Path(name + "-of-out.y4m")),
                      0);
            const Clip alone = ParseClip(ReadFile(dir.Path(name + "-alone.y4m")));
            const Clip of_out = ParseClip(ReadFile(dir.Path(name + "-of-out.y4m")));
            const Clip unfiltered = ParseClip(ReadFile(dir.Path(name + ".y4m")));
            ASSERT_EQ(alone.frames.size(), 8u);
            ASSERT_EQ(of_out.frames.size(), 8u);
            for (size_t f = 0; f < 8; ++f) EXPECT_TRUE(of_out.frames[f] == alone.frames[f]) << "frame " << f;
            EXPECT_FALSE(alone.frames == unfiltered.frames) << "nothing repaired";
        }
    }
}

// Where the stream does not say (Ip or no tag), auto repairs each frame that
// the comb judgement finds combed by field, as --fields tff does, and every
// other frame whole, as --fields off does; a frame's judgement is its own,
// the same on any number of threads and wherever the clip is cut. The
// summary says what auto decided.
TEST(Fields, AutoJudgesEachUntaggedFrameFromItsPicture) {
    for (const char* interlace : {" Ip", ""}) {
        SCOPED_TRACE(*interlace ? "Ip" : "no tag");
        ScratchDir dir;
        const Clip clip = SwitchingClip(interlace);
        WriteFile(dir.Path("in.y4m"), SerializeClip(clip));
        const std::string in = " " + dir.Path("in.y4m") + " ";
        ASSERT_EQ(Shell(Rokina() + " --threads 1" + in + dir.Path("one.y4m") + " 2> " + dir.Path("err")), 0);
        ASSERT_EQ(Shell(Rokina() + " -q --threads 6" + in + dir.Path("six.y4m")), 0);
        ASSERT_EQ(Shell(Rokina() + " -q --fields tff" + in + dir.Path("tff.y4m")), 0);
        ASSERT_EQ(Shell(Rokina() + " -q --fields off" + in + dir.Path("off.y4m")), 0);
        const std::string one = ReadFile(dir.Path("one.y4m"));
        EXPECT_TRUE(one == ReadFile(dir.Path("six.y4m")));
        const Clip judged = ParseClip(one);
        const Clip fields = ParseClip(ReadFile(dir.Path("tff.y4m")));
        const Clip whole = ParseClip(ReadFile(dir.Path("off.y4m")));
        ASSERT_EQ(judged.frames.size(), 14u);
        for (size_t f = 0; f < 14; ++f) {
            const bool woven = f >= 4 && f <= 8;
            EXPECT_TRUE(judged.frames[f] == (woven ? fields : whole).frames[f]) << "frame " << f;
            if (woven) {
                EXPECT_FALSE(fields.frames[f] == whole.frames[f]) << "frame " << f << " tells nothing";
            }
        }
        const std::string said = *interlace ? "the header says Ip, progressive" : "no interlace tag in the header";
        EXPECT_NE(ReadFile(dir.Path("err")).find("; fields: auto (" + said +
                                                 "): 5 of 14 frames combed, repaired by field, the others whole\n"),
                  std::string::npos)
            << ReadFile(dir.Path("err"));

        // The clip cut after its first woven frames: each frame judged as before.
        Clip cut = clip;
        cut.frames.erase(cut.frames.begin(), cut.frames.begin() + 6);
        cut.frame_parameters.erase(cut.frame_parameters.begin(), cut.frame_parameters.begin() + 6);
        WriteFile(dir.Path("cut.y4m"), SerializeClip(cut));
        ASSERT_EQ(Shell(Rokina() + " --threads 3 " + dir.Path("cut.y4m") + " /dev/null 2> " + dir.Path("err")), 0);
        EXPECT_NE(ReadFile(dir.Path("err")).find(": 3 of 8 frames combed, repaired by field"), std::string::npos)
            << ReadFile(dir.Path("err"));
    }
}

// The comb map shows the comb judgement of whole frames, whatever the
// stream's tags say; only --fields tff or bff with it is refused.
TEST(Fields, CombMapShowsWholeFramesOfAnyStream) {
    ScratchDir dir;
    WriteFile(dir.Path("it.y4m"), SerializeClip(WovenClipWithStreaks(4)));
    ASSERT_EQ(Shell(Rokina() + " --show-comb-map " + dir.Path("it.y4m") + " " + dir.Path("auto.y4m") + " 2> " +
                    dir.Path("err")),
              0)
        << ReadFile(dir.Path("err"));
    ASSERT_EQ(Shell(Rokina() + " -q --show-comb-map --fields off " + dir.Path("it.y4m") + " " + dir.Path("off.y4m")), 0);
    EXPECT_TRUE(ReadFile(dir.Path("auto.y4m")) == ReadFile(dir.Path("off.y4m")));
    EXPECT_NE(ReadFile(dir.Path("err")).find("; fields: off (auto: the comb map judges whole frames)\n"),
              std::string::npos)
        << ReadFile(dir.Path("err"));
}

// A clip the filter leaves alone comes back bit for bit through the split
// and the weave, in either order and at an odd height.
TEST(Fields, UnfilteredRoundTripIsBitIdentical) {
    ScratchDir dir;
    const std::string clip = FfmpegClip("testsrc=size=160x121:rate=25", "yuv420p", 4);
    WriteFile(dir.Path("in.y4m"), clip);
    for (const char* order : {"tff", "bff"}) {
        ASSERT_EQ(Shell(Rokina() + " -q --fields " + order + " " + dir.Path("in.y4m") + " " + dir.Path("out.y4m")), 0);
        EXPECT_TRUE(ReadFile(dir.Path("out.y4m")) == clip) << order;
    }
}

// With auto, an It header means field mode; in an Im stream each frame's
// own tag decides, and a frame without one is judged from its picture
// (this clip combs too little to be judged combed).
TEST(Fields, AutoFollowsTheHeaderAndInMixedStreamsEachFrame) {
    ScratchDir dir;
    Clip clip = WovenClipWithStreaks(9);
    WriteFile(dir.Path("it.y4m"), SerializeClip(clip));
    ASSERT_EQ(Shell(Rokina() + " " + dir.Path("it.y4m") + " " + dir.Path("auto.y4m") + " 2> " + dir.Path("err")), 0);
    ASSERT_EQ(Shell(Rokina() + " -q --fields tff " + dir.Path("it.y4m") + " " + dir.Path("tff.y4m")), 0);
    ASSERT_EQ(Shell(Rokina() + " -q --fields off " + dir.Path("it.y4m") + " " + dir.Path("off.y4m")), 0);
    EXPECT_TRUE(ReadFile(dir.Path("auto.y4m")) == ReadFile(dir.Path("tff.y4m")));
    EXPECT_FALSE(ReadFile(dir.Path("auto.y4m")) == ReadFile(dir.Path("off.y4m")));
    EXPECT_NE(ReadFile(dir.Path("err")).find("; fields: tff (auto: the header says It, top field first)\n"),
              std::string::npos)
        << ReadFile(dir.Path("err"));

    std::string& header = clip.format.header_line;
    header.replace(header.find(" It "), 4, " Im ");
    const char* const tags[] = {" Itip", " I1pp", "", " Ibi?", " Xa=1 ITii", " Itpp"};
    for (size_t f = 0; f < clip.frames.size(); ++f) clip.frame_parameters[f] = tags[f % 6];
    WriteFile(dir.Path("im.y4m"), SerializeClip(clip));
    ASSERT_EQ(Shell(Rokina() + " --threads 3 " + dir.Path("im.y4m") + " " + dir.Path("auto.y4m") + " 2> " +
                    dir.Path("err")),
              0);
    ASSERT_EQ(Shell(Rokina() + " -q --fields bff " + dir.Path("im.y4m") + " " + dir.Path("fields.y4m")), 0);
    ASSERT_EQ(Shell(Rokina() + " -q --fields off " + dir.Path("im.y4m") + " " + dir.Path("whole.y4m")), 0);
    const Clip mixed = ParseClip(ReadFile(dir.Path("auto.y4m")));
    const Clip fields = ParseClip(ReadFile(dir.Path("fields.y4m")));
    const Clip whole = ParseClip(ReadFile(dir.Path("whole.y4m")));
    ASSERT_EQ(mixed.frames.size(), clip.frames.size());
    for (size_t f = 0; f < clip.frames.size(); ++f) {
        const bool by_field = f % 6 == 0 || f % 6 == 3 || f % 6 == 4;
        EXPECT_EQ(mixed.frame_parameters[f], clip.frame_parameters[f]);
        EXPECT_TRUE(mixed.frames[f] == (by_field ? fields : whole).frames[f]) << "frame " << f;
        EXPECT_FALSE(fields.frames[f] == whole.frames[f]) << "frame " << f << " tells nothing";
    }
    EXPECT_NE(ReadFile(dir.Path("err")).find("; fields: each frame's own tag (auto: the header says Im, mixed), "
                                             "4 frames by field and 5 whole (2 without a tag of their own "
                                             "judged from the picture, 0 of them combed)\n"),
              std::string::npos)
        << ReadFile(dir.Path("err"));
}

// Flat luma below black (8-bit 8, under 16) is no dropout: it comes out as
// it went in, unless --lift-below-black keeps the filter's black; raw output
// is the filter's own. The summary counts only repairs.
TEST(Fields, FootroomIsKeptUnlessTheLiftIsAskedFor) {
    ScratchDir dir;
    Clip clip = ParseClip(FfmpegClip("testsrc=size=160x120:rate=25", "yuv420p", 3));
    for (auto& frame : clip.frames) {
        for (int r = 60; r < 70; ++r) {
            for (int c = 20; c < 60; ++c) frame[static_cast<size_t>(r * 160 + c)] = 8;
        }
    }
    const std::string input = SerializeClip(clip);
    WriteFile(dir.Path("in.y4m"), input);
    WriteFile(dir.Path("in.raw"), RawOf(PicturesOf(clip)));
    for (const char* fields : {"off", "tff"}) {
        SCOPED_TRACE(fields);
        const std::string run = Rokina() + " --fields " + fields + " ";
        ASSERT_EQ(Shell(run + dir.Path("in.y4m") + " " + dir.Path("kept.y4m") + " 2> " + dir.Path("kept.err")), 0);
        ASSERT_EQ(Shell(run + "--lift-below-black " + dir.Path("in.y4m") + " " + dir.Path("lifted.y4m") + " 2> " +
                        dir.Path("lifted.err")),
                  0);
        ASSERT_EQ(Shell(run + "-q --raw 160x120 " + dir.Path("in.raw") + " " + dir.Path("out.raw")), 0);
        EXPECT_TRUE(ReadFile(dir.Path("kept.y4m")) == input);
        EXPECT_NE(ReadFile(dir.Path("kept.err")).find("rokina: 3 frames in "), std::string::npos);
        EXPECT_NE(ReadFile(dir.Path("kept.err")).find("; 0 luma samples repaired (0 % of the picture); fields: "),
                  std::string::npos)
            << ReadFile(dir.Path("kept.err"));
        const Clip lifted = ParseClip(ReadFile(dir.Path("lifted.y4m")));
        const std::vector<Picture> pictures = PicturesOf(clip);
        const std::vector<Picture> raw = PicturesOfRaw(ReadFile(dir.Path("out.raw")), 160 * 120);
        ASSERT_EQ(raw.size(), 3u);
        int64_t lifts = 0;
        for (size_t f = 0; f < 3; ++f) {
            for (size_t i = 0; i < 160 * 120; ++i) {
                const bool below = clip.frames[f][i] == 8;
                EXPECT_EQ(lifted.frames[f][i], below ? 16 : clip.frames[f][i]) << f << "," << i;
                EXPECT_EQ(raw[f][i].y, below ? 0 : pictures[f][i].y) << f << "," << i;
                lifts += below;
            }
        }
        EXPECT_NE(ReadFile(dir.Path("lifted.err")).find("; " + std::to_string(lifts) + " luma samples repaired"),
                  std::string::npos)
            << ReadFile(dir.Path("lifted.err"));
    }
}

// The tuning view: the luma is the repaired one, and exactly the chroma
// samples shared by a repaired pixel take the paint, whole frames or fields
// (whose pixels share their own field's chroma rows).
TEST(Fields, ShowRepairsPaintsExactlyTheRepairedPixelsChroma) {
    struct PaintCase {
        const char* pixel_format;
        const char* fields;
    };
    for (const PaintCase& paint_case : {PaintCase{"yuv420p", "off"}, PaintCase{"yuv420p", "tff"},
                                        PaintCase{"yuv422p10le", "bff"}, PaintCase{"yuv444p", "off"}}) {
        SCOPED_TRACE(std::string(paint_case.pixel_format) + " " + paint_case.fields);
        ScratchDir dir;
        Clip clip = ParseClip(FfmpegClip("testsrc=size=160x120:rate=25", paint_case.pixel_format, 5));
        DrawStreaks(&clip, {{1, 40, 30, 24}, {2, 53, 40, 12}, {3, 70, 61, 30}, {3, 71, 20, 9}});
        WriteFile(dir.Path("in.y4m"), SerializeClip(clip));
        const std::string run = Rokina() + " -q --fields " + paint_case.fields + " " + dir.Path("in.y4m") + " ";
        ASSERT_EQ(Shell(run + dir.Path("repaired.y4m")), 0);
        ASSERT_EQ(Shell(run + "--show-repairs " + dir.Path("painted.y4m")), 0);
        const Clip repaired = ParseClip(ReadFile(dir.Path("repaired.y4m")));
        const Clip painted = ParseClip(ReadFile(dir.Path("painted.y4m")));
        const FrameLayout& layout = clip.layout;
        const FrameScales scales = MakeFrameScales(clip.format);
        const uint32_t cb_paint = scales.chroma.FromYC(kRepairPaintCb);
        const uint32_t cr_paint = scales.chroma.FromYC(kRepairPaintCr);
        const size_t chroma_samples = layout.chroma_bytes / layout.bytes_per_sample;
        const size_t luma_samples = layout.luma_bytes / layout.bytes_per_sample;
        int painted_blocks = 0;
        for (size_t f = 0; f < clip.frames.size(); ++f) {
            for (size_t i = 0; i < luma_samples; ++i) {
                ASSERT_EQ(LumaSample(painted, painted.frames[f], i), LumaSample(repaired, repaired.frames[f], i));
            }
            for (size_t s = 0; s < chroma_samples; ++s) {
                const int32_t cx = static_cast<int32_t>(s % static_cast<size_t>(layout.chroma_width));
                const int32_t cy = static_cast<int32_t>(s / static_cast<size_t>(layout.chroma_width));
                const ChromaRows rows = std::string(paint_case.fields) == "off" ? ChromaRows::kFrame : ChromaRows::kFields;
                bool repaired_in_block = false;
                for (int32_t r = 0; r < layout.height; ++r) {
                    if (ChromaRowOf(r, layout.height, layout.chroma_shift_y, rows) != cy) continue;
                    for (int32_t c = cx << layout.chroma_shift_x; c < (cx + 1) << layout.chroma_shift_x; ++c) {
                        const size_t i = static_cast<size_t>(r * layout.width + c);
                        repaired_in_block |= LumaSample(clip, clip.frames[f], i) != LumaSample(repaired, repaired.frames[f], i);
                    }
                }
                painted_blocks += repaired_in_block;
                // Chroma samples sit after the luma, the Cb plane first: sample index luma + s, luma + chroma + s.
                const uint32_t cb = LumaSample(painted, painted.frames[f], luma_samples + s);
                const uint32_t cr = LumaSample(painted, painted.frames[f], luma_samples + chroma_samples + s);
                EXPECT_EQ(cb, repaired_in_block ? cb_paint : LumaSample(clip, clip.frames[f], luma_samples + s))
                    << "frame " << f << " chroma " << s;
                EXPECT_EQ(cr, repaired_in_block ? cr_paint
                                                : LumaSample(clip, clip.frames[f], luma_samples + chroma_samples + s))
                    << "frame " << f << " chroma " << s;
            }
        }
        EXPECT_GT(painted_blocks, 20);
    }
}

}  // namespace
