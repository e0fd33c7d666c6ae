#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cli/damage_report.h"
#include "clip.h"
#include "harness.h"

namespace {

// Each frame's repairs as the two files show them: luma samples that differ,
// and their runs in each row.
std::vector<RepairCounts> RepairsBetween(const Clip& input, const Clip& output) {
    std::vector<RepairCounts> frames;
    const auto width = static_cast<size_t>(input.format.width);
    for (size_t f = 0; f < output.frames.size(); ++f) {
        RepairCounts counts;
        for (size_t row = 0; row < static_cast<size_t>(input.format.height); ++row) {
            int64_t run = 0;
            for (size_t x = 0; x <= width; ++x) {
                const size_t at = row * width + x;
                if (x < width && LumaSample(input, input.frames[f], at) != LumaSample(output, output.frames[f], at)) {
                    ++run;
                } else if (run > 0) {
                    counts.AddStreak(run);
                    run = 0;
                }
            }
        }
        frames.push_back(counts);
    }
    return frames;
}

std::vector<ReportLine> ReportOf(const std::string& path) {
    std::vector<ReportLine> lines;
    const std::string error = ParseReport(ReadFile(path), &lines);
    EXPECT_EQ(error, "") << path;
    return lines;
}

// The report's counts are the repairs the output file holds, frame by frame,
// by field (tagged It), whole (--fields off) and as each picture says
// (untagged: Ip), read from a file and from a pipe, on any number of threads,
// in either format; each frame's time is its number over the rate.
TEST(Report, CountsAreTheRepairsInTheFilesAtEveryThreadCount) {
    ScratchDir dir;
    const Clip clip = WovenClipWithStreaks(12);
    std::string tagged = SerializeClip(clip);
    WriteFile(dir.Path("in.y4m"), tagged);
    const size_t tag = tagged.find(" It");
    ASSERT_LT(tag, tagged.find('\n'));
    WriteFile(dir.Path("untagged.y4m"), tagged.replace(tag, 3, " Ip"));
    struct Mode {
        const char* input;
        const char* option;
        const char* fields;  // "field", "whole", or empty: either, frame by frame
        const char* reason;
    };
    for (const Mode& mode : {Mode{"in.y4m", "", "field", "tag"}, Mode{"in.y4m", "--fields off", "whole", "option"},
                             Mode{"untagged.y4m", "", "", "picture"}}) {
        int64_t by_field = 0;
        for (const bool pipe : {false, true}) {
            for (const int threads : {1, 2, 8}) {
                const std::string report = dir.Path(threads == 2 ? "report.jsonl" : "report.csv");
                const std::string run = Rokina() + " -q --threads " + std::to_string(threads) + " " + mode.option +
                                        " --report " + report;
                const std::string input = dir.Path(mode.input);
                SCOPED_TRACE(run + " " + mode.input + (pipe ? " (pipe)" : " (file)"));
                ASSERT_EQ(Shell(pipe ? "cat " + input + " | " + run + " > " + dir.Path("out.y4m")
                                     : run + " " + input + " " + dir.Path("out.y4m")),
                          0);
                const std::vector<RepairCounts> repairs = RepairsBetween(clip, ParseClip(ReadFile(dir.Path("out.y4m"))));
                const std::vector<ReportLine> lines = ReportOf(report);
                ASSERT_EQ(lines.size(), clip.frames.size());
                for (size_t f = 0; f < lines.size(); ++f) {
                    EXPECT_EQ(lines[f].frame, static_cast<int64_t>(f));
                    EXPECT_NEAR(lines[f].seconds, static_cast<double>(f) / 25, 1e-6);
                    EXPECT_GT(repairs[f].samples, 0) << "frame " << f;
                    EXPECT_EQ(lines[f].repaired, repairs[f]) << "frame " << f;
                    EXPECT_NEAR(lines[f].repaired_percent, 100.0 * static_cast<double>(repairs[f].samples) / (320 * 240),
                                1e-6);
                    if (*mode.fields != '\0') {
                        EXPECT_EQ(lines[f].as_fields, std::string(mode.fields) == "field");
                    }
                    EXPECT_EQ(lines[f].fields_reason, mode.reason);
                    by_field += lines[f].as_fields;
                }
            }
        }
        if (*mode.fields == '\0') {
            EXPECT_GT(by_field, 0) << "the pictures judged combed go by field";
        }
    }
}

// A progressive clip of 4 seconds, damaged in its third: the summary names it.
TEST(Report, SummaryNamesTheWorstStretch) {
    ScratchDir dir;
    Clip clip = ParseClip(FfmpegClip("testsrc2=size=320x240:rate=25", "yuv420p", 100));
    std::vector<Streak> streaks;
    for (int f = 0; f < 100; ++f) {
        const int count = f >= 50 && f < 75 ? 10 : f % 10 == 0 ? 1 : 0;
        for (int i = 0; i < count; ++i) streaks.push_back({f, 10 + 21 * i, 20 + 9 * i, 30});
    }
    DrawStreaks(&clip, streaks);
    WriteFile(dir.Path("in.y4m"), SerializeClip(clip));
    ASSERT_EQ(Shell(Rokina() + " " + dir.Path("in.y4m") + " " + dir.Path("out.y4m") + " 2> " + dir.Path("err")), 0);
    const std::string summary = ReadFile(dir.Path("err"));
    EXPECT_NE(summary.find("rokina: most damage: 00:00:02–00:00:03 ("), std::string::npos) << summary;
    EXPECT_NE(summary.find(" % of the picture repaired)\n"), std::string::npos) << summary;
}

// Stopped while it waits for more input, rokina leaves a report of every
// frame it wrote, each line whole, and the frames themselves; killed, a
// report whose every line is whole and names a frame the output holds (a
// file takes its frames a buffer of 1 MiB at a time, and a line follows its
// frame into the file).
TEST(Report, AStoppedOrKilledRunLeavesEveryLineOfTheFramesInTheFile) {
    ScratchDir dir;
    const Clip clip = WovenClipWithStreaks(20);
    const std::string bytes = SerializeClip(clip);
    WriteFile(dir.Path("in.y4m"), bytes);
    ASSERT_EQ(Shell(Rokina() + " -q --report " + dir.Path("full.csv") + " " + dir.Path("in.y4m") + " /dev/null"), 0);
    const std::string full = ReadFile(dir.Path("full.csv"));
    constexpr int kFed = 16;  // frames fed (1.8 MB); the last waits for the frame after it
    const size_t header_bytes = bytes.find('\n') + 1;
    const size_t frame_bytes = (bytes.size() - header_bytes) / clip.frames.size();
    const size_t fed_bytes = header_bytes + kFed * frame_bytes;
    for (const char* signal : {"KILL", "TERM", "INT"}) {
        SCOPED_TRACE(signal);
        const std::string report = dir.Path(std::string(signal) + ".csv");
        const std::string output = dir.Path(std::string(signal) + ".y4m");
        // Job control, so that the job in the background takes SIGINT as a
        // terminal would give it. Once the first MiB is in the file, the
        // frames that can be written are, soon after.
        const int status = Shell("set -m; cd " + dir.Path("") + " && rm -f fifo && mkfifo fifo && { " + Rokina() +
                                 " -q --threads 3 --report " + report + " < fifo > " + output + " & } && pid=$! && " +
                                 "exec 3> fifo && head -c " + std::to_string(fed_bytes) + " in.y4m >&3; " +
                                 "for i in $(seq 600); do [ \"$(stat -c %s " + output + ")\" -ge 1048576 ] && break; " +
                                 "sleep 0.05; done; sleep 1; kill -" + signal +
                                 " $pid; { wait $pid; } 2>/dev/null; exec 3>&-; true");
        ASSERT_EQ(status, 0);
        const std::string cut = ReadFile(report);
        ASSERT_FALSE(cut.empty());
        ASSERT_EQ(cut.back(), '\n') << "a line cut";
        EXPECT_EQ(cut, full.substr(0, cut.size())) << "the header and the first lines of the full report";
        const auto lines = static_cast<size_t>(std::count(cut.begin(), cut.end(), '\n') - 1);
        const size_t output_bytes = ReadFile(output).size();
        const size_t frames_in_file = output_bytes < header_bytes ? 0 : (output_bytes - header_bytes) / frame_bytes;
        if (std::string(signal) == "KILL") {
            EXPECT_GE(lines, 1u);
            EXPECT_LE(lines, frames_in_file);
        } else {
            EXPECT_EQ(lines, kFed - 1u);
            EXPECT_EQ(output_bytes, header_bytes + (kFed - 1) * frame_bytes) << "every frame with its neighbours";
        }
    }
}

// The report never takes the place of a file rokina reads or writes.
TEST(Report, RefusedWhereItWouldOverwriteTheInputOrOutput) {
    ScratchDir dir;
    const std::string clip = FfmpegClip("testsrc=size=64x48:rate=25", "yuv420p", 3);
    WriteFile(dir.Path("in.y4m"), clip);
    const struct {
        std::string arguments;
        int exit_code;
        const char* message;
    } cases[] = {
        {"--report " + dir.Path("in.y4m") + " " + dir.Path("in.y4m") + " " + dir.Path("out.y4m"), 2, "is the input"},
        {"--report " + dir.Path("./in.y4m") + " " + dir.Path("in.y4m") + " " + dir.Path("out.y4m"), 2, "is the input"},
        {"--report " + dir.Path("out.y4m") + " " + dir.Path("in.y4m") + " " + dir.Path("out.y4m"), 2, "is the output"},
        {"--report " + dir.Path("no/such/dir.csv") + " " + dir.Path("in.y4m") + " " + dir.Path("out.y4m"), 1,
         "cannot create the report"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(Shell(Rokina() + " " + c.arguments + " 2> " + dir.Path("err")), c.exit_code);
        EXPECT_NE(ReadFile(dir.Path("err")).find(c.message), std::string::npos) << ReadFile(dir.Path("err"));
        EXPECT_EQ(ReadFile(dir.Path("in.y4m")), clip);
        EXPECT_FALSE(FileExists(dir.Path("out.y4m")));
    }
}

}  // namespace
