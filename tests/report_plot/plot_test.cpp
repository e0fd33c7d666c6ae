/*
 * Runs the plotting program through the shell, as a user would, and checks its exit code, its
 * messages and the size of the picture it writes. The reports come from TwoHourReport, from rokina
 * itself or from a few hand-written lines, and each test keeps its files in a ScratchDir of its
 * own. The drawing tests also pass the reports through ParseReport and PlanPlot in the test
 * program, since points and axes cannot be read back from the PNG.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cli/damage_report.h"
#include "harness.h"
#include "report_plot/plot_script.h"

namespace {

// rokina-plot, behind the emulator that runs a cross-built tree's programs.
std::string Plot() {
    const std::string emulator = ROKINA_EMULATOR;
    return (emulator.empty() ? "" : emulator + " ") + ROKINA_PLOT;
}

// A PNG's width and height from its header chunk, or 0 x 0 when it is none.
std::pair<uint32_t, uint32_t> PngSize(const std::string& png) {
    // Eight signature bytes, a four-byte chunk length and the name IHDR come before the width at
    // byte 16 and the height at byte 20, so 24 bytes are the least that can be read.
    if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || png.compare(12, 4, "IHDR") != 0) {
        return {0, 0};
    }
    auto word = [&](size_t at) {
        uint32_t value = 0;
        // PNG stores numbers with the high byte first: 00 00 06 40 becomes 1600. The cast to
        // uint8_t keeps a byte of 0x80 or more from being sign-extended where char is signed.
        for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(png[at + i]);
        return value;
    };
    return {word(16), word(20)};
}

// Two hours at 25 frames a second, lightly damaged all along, badly in
// 00:41:12 to 00:41:30 and less in 01:20:00 to 01:20:05.
std::string TwoHourReport(ReportFormat format) {
    std::string report = ReportHeader(format);
    for (int64_t frame = 0; frame < 180000; ++frame) {
        const int64_t second = frame / 25;
        // Seconds 2472 and 4800 are 00:41:12 and 01:20:00; the ends 2490 and 4805 are exclusive.
        // 18000 to 18600, about 18300 on average, of 2073600 give the 0.88 % that the first test
        // expects, and 7000 give 0.34 %. The 20 in one frame out of 13 are too slight to be named.
        const int64_t repaired = second >= 2472 && second < 2490 ? 18000 + frame % 7 * 100
                                 : second >= 4800 && second < 4805 ? 7000
                                 : frame % 13 == 0                 ? 20
                                                                   : 0;
        ReportLine line{frame, static_cast<double>(frame) / 25, {repaired, repaired / 30, 40}, 100.0 * static_cast<double>(repaired) / 2073600,
                        true, "tag"};
        report += ReportText(line, format);
    }
    return report;
}

TEST(ReportPlot, DrawsTwoHoursSecondBySecondWithTheWorstStretchesNamed) {
    ScratchDir dir;
    for (const char* name : {"capture.csv", "capture.jsonl"}) {
        SCOPED_TRACE(name);
        WriteFile(dir.Path(name), TwoHourReport(ReportFormatFor(name)));
        ASSERT_EQ(Shell(Plot() + " " + dir.Path(name) + " " + dir.Path("plot.png") + " > " +
                        dir.Path("out")),
                  0);
        EXPECT_EQ(PngSize(ReadFile(dir.Path("plot.png"))), (std::pair<uint32_t, uint32_t>{1600, 600}));
        EXPECT_NE(ReadFile(dir.Path("out")).find("180000 frames, per second\nrokina-plot: most damage: "
                                                 "00:41:12–00:41:30 (0.88 % of the picture repaired), "
                                                 "01:20:00–01:20:05 (0.34 %)\n"),
                  std::string::npos)
            << ReadFile(dir.Path("out"));
    }
    std::vector<ReportLine> lines;
    ASSERT_EQ(ParseReport(ReadFile(dir.Path("capture.csv")), &lines), "");
    // The plan is checked apart from the drawing: 180000 frames at 25 a second fall into 7200
    // one-second points, and the axis ends at 7200 / 60 = 120 minutes.
    const DamagePlot plot = PlanPlot(lines);
    EXPECT_EQ(plot.x.size(), 7200u) << "one point a second";
    EXPECT_DOUBLE_EQ(plot.x_end, 120.0) << "minutes";
}

// A short capture, as rokina reports it, is drawn frame by frame; a report
// without times (raw frames) against frame numbers.
TEST(ReportPlot, DrawsWhatRokinaReportsFrameByFrame) {
    ScratchDir dir;
    const std::string clip = FfmpegClip("testsrc2=size=160x120:rate=25", "yuv420p", 30);
    WriteFile(dir.Path("in.y4m"), clip);
    // The first report has times because Y4M carries a frame rate; the second run reads bare
    // frames and has none. 460800 bytes are 16 times 28800, the size of a 160 x 120 frame at 8-bit
    // 4:2:0, and the Y4M header at the front is simply read as picture data.
    ASSERT_EQ(Shell("cd " + dir.Path("") + " && " + Rokina() + " -q --report report.jsonl in.y4m out.y4m && " +
                    "head -c 460800 out.y4m | " + Rokina() + " -q --raw 160x120 --report raw.csv > /dev/null"),
              0);
    for (const char* name : {"report.jsonl", "raw.csv"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(Shell(Plot() + " --title 'a title' " + dir.Path(name) + " " +
                        dir.Path("plot.png") + " > " + dir.Path("out")),
                  0);
        EXPECT_EQ(PngSize(ReadFile(dir.Path("plot.png"))).first, 1600u);
        EXPECT_NE(ReadFile(dir.Path("out")).find("frames, per frame"), std::string::npos);
        std::vector<ReportLine> lines;
        ASSERT_EQ(ParseReport(ReadFile(dir.Path(name)), &lines), "");
        const DamagePlot plot = PlanPlot(lines);
        EXPECT_EQ(plot.x.size(), lines.size());
        EXPECT_EQ(plot.timed, std::string(name) == "report.jsonl");
        const std::string script = GnuplotScript(plot);
        EXPECT_NE(script.find(plot.timed ? "set xlabel 'time (minutes)'" : "set xlabel 'frame'"), std::string::npos);
    }
}

TEST(ReportPlot, SaysWhatIsWrongAndOverwritesNoReport) {
    ScratchDir dir;
    WriteFile(dir.Path("good.csv"), TwoHourReport(ReportFormat::kCsv).substr(0, 2000));
    WriteFile(dir.Path("bad.csv"), "frame,time,repaired,repaired_percent\n0,0,x,0\n");
    WriteFile(dir.Path("empty.csv"), "frame,time,repaired,repaired_percent\n");
    const struct {
        std::string arguments;
        std::string environment;
        int exit_code;
        const char* message;
    } cases[] = {
        {dir.Path("none.csv") + " " + dir.Path("p.png"), "", 1, "cannot read"},
        {dir.Path("bad.csv") + " " + dir.Path("p.png"), "", 1, "bad.csv: line 2: repaired 'x' is not a whole number"},
        {dir.Path("empty.csv") + " " + dir.Path("p.png"), "", 1, "no frames in the report"},
        {dir.Path("good.csv") + " " + dir.Path("good.csv"), "", 1, "would overwrite the report"},
        {dir.Path("good.csv") + " " + dir.Path("p.png"), "PATH=/nonexistent ", 1, "is gnuplot installed?"},
        {dir.Path("good.csv"), "", 2, "usage: rokina-plot"},
    };
    // Read once before the loop and compared after each case, so that damage to the report is
    // caught in the case that did it, above all the one that names the report as its own output.
    const std::string good = ReadFile(dir.Path("good.csv"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(Shell(c.environment + Plot() + " " + c.arguments + " > /dev/null 2> " + dir.Path("err")),
                  c.exit_code);
        EXPECT_NE(ReadFile(dir.Path("err")).find(c.message), std::string::npos) << ReadFile(dir.Path("err"));
        EXPECT_EQ(ReadFile(dir.Path("good.csv")), good);
    }
}

}  // namespace
