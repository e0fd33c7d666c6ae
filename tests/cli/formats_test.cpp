#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "clip.h"
#include "harness.h"

namespace {

struct FormatCase {
    const char* pixel_format;  // ffmpeg's name
    const char* filters;       // extra ffmpeg filters (field order tags)
    const char* colour_tag;    // replaces the C field when set: other chroma sitings
};

// Streaks in the flat bars of testsrc, away from its circle and counter.
const std::vector<Streak> kStreaks = {
    {2, 40, 30, 24}, {3, 52, 40, 12}, {3, 70, 60, 30}, {5, 60, 35, 8},
};

// `extra_left` 1 admits the pixel left of a streak, which the repair may give
// the run's first value.
bool InStreak(int frame, int row, int column, int extra_left = 0) {
    for (const Streak& s : kStreaks) {
        if (s.frame == frame && s.row == row && column >= s.column - extra_left &&
            column < s.column + s.length) {
            return true;
        }
    }
    return false;
}

// Every format: ffmpeg writes the clip, streaks go in, rokina filters it and
// ffmpeg reads the result back. The streaks are repaired, and everything else,
// chroma and header included, comes out bit for bit as it went in.
TEST(Formats, StreaksAreRepairedAndEverythingElseIsBitIdentical) {
    const FormatCase cases[] = {
        {"yuv420p", "", nullptr},           {"yuv420p", "", "C420mpeg2"},
        {"yuv420p", "", "C420paldv"},       {"yuvj420p", "setfield=tff", nullptr},
        {"yuv422p", "setfield=bff", nullptr}, {"yuv444p", "", nullptr},
        {"gray", "", nullptr},              {"yuv420p9le", "", nullptr},
        {"yuv420p10le", "", nullptr},       {"yuv422p10le", "", nullptr},
        {"yuv444p12le", "", nullptr},       {"yuv422p14le", "", nullptr},
        {"yuv420p16le", "", nullptr},       {"yuv444p16le", "", nullptr},
        {"gray10le", "", nullptr},          {"gray12le", "", nullptr},
        {"gray16le", "", nullptr},          {"yuv411p", "setfield=bff", nullptr},
    };
    for (const FormatCase& format_case : cases) {
        SCOPED_TRACE(std::string(format_case.pixel_format) + " " + format_case.filters + " " +
                     (format_case.colour_tag ? format_case.colour_tag : ""));
        ScratchDir dir;
        Clip input = ParseClip(FfmpegClip("testsrc=size=160x120:rate=25", format_case.pixel_format, 8,
                                          format_case.filters));
        ASSERT_EQ(input.frames.size(), 8u);
        if (format_case.colour_tag != nullptr) {
            std::string& header = input.format.header_line;
            const size_t at = header.find(" C420jpeg");
            ASSERT_NE(at, std::string::npos);
            header.replace(at + 1, 8, format_case.colour_tag);
        }
        DrawStreaks(&input, kStreaks);
        WriteFile(dir.Path("in.y4m"), SerializeClip(input));

        ASSERT_EQ(Shell(Rokina() + " --quiet " + dir.Path("in.y4m") + " " + dir.Path("out.y4m")), 0);
        const Clip output = ParseClip(ReadFile(dir.Path("out.y4m")));
        EXPECT_EQ(output.format.header_line, input.format.header_line);
        ASSERT_EQ(output.frames.size(), input.frames.size());
        const std::string probed = Probe(dir.Path("out.y4m"));
        EXPECT_EQ(probed, Probe(dir.Path("in.y4m")));
        EXPECT_TRUE(probed.starts_with("160x120 ") && probed.ends_with(" 8")) << probed;

        int streak_pixels = 0, repaired = 0, changed_elsewhere = 0;
        for (size_t f = 0; f < input.frames.size(); ++f) {
            const auto& in = input.frames[f];
            const auto& out = output.frames[f];
            for (int r = 0; r < input.format.height; ++r) {
                for (int c = 0; c < input.format.width; ++c) {
                    const size_t i = static_cast<size_t>(r * input.format.width + c);
                    const bool changed = LumaSample(input, in, i) != LumaSample(output, out, i);
                    if (InStreak(static_cast<int>(f), r, c)) {
                        ++streak_pixels;
                        repaired += changed;
                    } else if (!InStreak(static_cast<int>(f), r, c, 1)) {
                        changed_elsewhere += changed;
                    }
                }
            }
            const size_t chroma_at = input.layout.luma_bytes;
            EXPECT_TRUE(std::equal(in.begin() + static_cast<ptrdiff_t>(chroma_at), in.end(),
                                   out.begin() + static_cast<ptrdiff_t>(chroma_at)))
                << "chroma of frame " << f;
        }
        EXPECT_EQ(repaired, streak_pixels);
        EXPECT_EQ(changed_elsewhere, 0);
    }
}

}  // namespace
