#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "cli/damage_report.h"
#include "harness.h"

namespace {

// A media file's own timestamps are the report's times, where they are not
// the frame rate's (a variable frame rate capture with a pause in it).
TEST(ReportOfAMediaFile, TimesAreTheFramesOwnTimestamps) {
    ScratchDir dir;
    ASSERT_EQ(Shell("ffmpeg -v error -f lavfi -i testsrc2=size=160x120:rate=25 -frames:v 12 "
                    "-vf \"setpts='N/25/TB+gte(N,6)*1.5/TB'\" -fps_mode passthrough -c:v ffv1 " +
                    dir.Path("pause.mkv")),
              0);
    ASSERT_EQ(Shell(Rokina() + " -q --report " + dir.Path("report.jsonl") + " " + dir.Path("pause.mkv") + " " +
                    dir.Path("out.mkv")),
              0);
    std::vector<double> expected;
    std::istringstream probed(ShellOutput("ffprobe -v error -select_streams v:0 -show_entries frame=pts_time "
                                          "-of csv=p=0 " + dir.Path("pause.mkv")));
    for (double time = 0; probed >> time;) expected.push_back(time);
    std::vector<ReportLine> lines;
    ASSERT_EQ(ParseReport(ReadFile(dir.Path("report.jsonl")), &lines), "");
    ASSERT_EQ(lines.size(), expected.size());
    ASSERT_EQ(lines.size(), 12u);
    for (size_t f = 0; f < lines.size(); ++f) EXPECT_NEAR(lines[f].seconds, expected[f], 1e-6) << "frame " << f;
    EXPECT_GT(lines[6].seconds - lines[5].seconds, 1.0) << "the pause";
}

}  // namespace
