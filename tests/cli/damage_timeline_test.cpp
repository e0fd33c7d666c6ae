/*
 * Checks how damage per frame is gathered into bins, joined into stretches and put into words, and
 * that a report survives being written and read again. Timeline builds its input from one
 * percentage a second, so a case reads as a row of seconds. The report test sends the same lines
 * through ReportHeader, ReportText and ParseReport in both formats, then checks the messages for
 * malformed text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "cli/damage_report.h"
#include "cli/damage_timeline.h"

namespace {

// Stands for a line without a time. NaN never equals itself, so the tests compare with isnan.
constexpr double kNoTime = std::numeric_limits<double>::quiet_NaN();

// A timeline at 25 frames a second, each frame of
// second s with percents[s] % of its picture repaired (a sample being 0.01 %).
DamageTimeline Timeline(const std::vector<double>& percents, bool timed = true) {
    // The frame number runs on across the seconds, so second 2 holds frames 50 to 74, the range
    // that the untimed case expects.
    DamageTimeline timeline;
    int64_t frame = 0;
    for (size_t second = 0; second < percents.size(); ++second) {
        for (int i = 0; i < 25; ++i, ++frame) {
            const double time = timed ? static_cast<double>(frame) / 25 : kNoTime;
            // Rounded rather than cut, since a product such as 0.29 * 100 falls just below 29 in
            // binary.
            timeline.Add(frame, time, std::llround(percents[second] * 100), percents[second]);
        }
    }
    return timeline;
}

// In the third case seconds 2 to 5 form one stretch: 0.9, 0.5, 0.1 and 0.8 average 0.575, shown as
// 0.57, and the faint second before them stays out. In the fourth, four quiet seconds keep the two
// stretches apart.
TEST(DamageTimeline, NamesTheStretchesThatStandOutWorstFirst) {
    const struct {
        const char* name;
        std::vector<double> percents;
        bool timed;
        const char* most_damage;
    } cases[] = {
        {"nothing repaired", {0, 0, 0}, true, ""},
        {"even damage: the worst second", {0.2, 0.2, 0.3, 0.2}, true,
         "most damage: 00:00:02–00:00:03 (0.3 % of the picture repaired)"},
        {"one stretch, its quiet second inside it", {0, 0.01, 0.9, 0.5, 0.1, 0.8, 0, 0, 0}, true,
         "most damage: 00:00:02–00:00:06 (0.57 % of the picture repaired)"},
        {"two stretches, four seconds apart", {0.5, 0, 0, 0, 0, 0.9, 0.9, 0, 0, 0}, true,
         "most damage: 00:00:05–00:00:07 (0.9 % of the picture repaired), 00:00:00–00:00:01 (0.5 %)"},
        {"no times: frames", {0, 0, 1, 0}, false, "most damage: frames 50–74 (1 % of the picture repaired)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MostDamage(Timeline(c.percents, c.timed)), c.most_damage);
    }
}

TEST(DamageTimeline, KeepsTheThreeWorstAndLongCapturesInHours) {
    std::vector<double> percents(2 * 3600, 0.001);
    // Damage grows with the second: 7000 is 01:56:40 at 70 %. Five seconds stand out, so those at
    // 1 % and 20 % must drop from the summary.
    for (const int second : {100, 2000, 4000, 6000, 7000}) percents[static_cast<size_t>(second)] = 0.01 * second;
    const DamageTimeline timeline = Timeline(percents);
    EXPECT_EQ(timeline.Bins().size(), percents.size());
    EXPECT_EQ(MostDamage(timeline), "most damage: 01:56:40–01:56:41 (70 % of the picture repaired), "
                                    "01:40:00–01:40:01 (60 %), 01:06:40–01:06:41 (40 %)");
}

// What the writer prints, the reader reads back, in both formats; a last
// line cut by a crash is left out, and anything else wrong is named by line.
TEST(DamageReport, ReadsBackWhatItWrites) {
    const ReportLine written[] = {
        {0, 0, {12, 2, 8}, 0.5, false, "tag"},
        {1, kNoTime, {0, 0, 0}, 0, true, "option"},
    };
    for (const ReportFormat format : {ReportFormat::kCsv, ReportFormat::kJsonLines}) {
        std::string text = ReportHeader(format);
        for (const ReportLine& line : written) text += ReportText(line, format);
        // The second tail is the first nine characters of a line, as a crash might leave it. It
        // must add neither a line nor an error.
        for (const std::string& tail : {std::string(), ReportText(written[0], format).substr(0, 9)}) {
            std::vector<ReportLine> lines;
            ASSERT_EQ(ParseReport(text + tail, &lines), "") << text + tail;
            // Stops here on a wrong count, as the loop below indexes both lists.
            ASSERT_EQ(lines.size(), std::size(written));
            for (size_t i = 0; i < lines.size(); ++i) {
                EXPECT_EQ(lines[i].frame, written[i].frame);
                EXPECT_EQ(std::isnan(lines[i].seconds), std::isnan(written[i].seconds));
                EXPECT_EQ(lines[i].repaired, written[i].repaired);
                EXPECT_EQ(lines[i].repaired_percent, written[i].repaired_percent);
                EXPECT_EQ(lines[i].as_fields, written[i].as_fields);
                EXPECT_EQ(lines[i].fields_reason, written[i].fields_reason);
            }
        }
    }
    EXPECT_EQ(ReportFormatFor("a.jsonl"), ReportFormat::kJsonLines);
    EXPECT_EQ(ReportFormatFor("a.csv"), ReportFormat::kCsv);
    std::vector<ReportLine> lines;
    EXPECT_EQ(ParseReport("frame,time,repaired,repaired_percent\n0,0,1,0.1\n1,x,2,0.2\n", &lines),
              "line 3: time 'x' is not a number");
    EXPECT_EQ(ParseReport("frame,repaired\n0,1\n", &lines), "line 2: no time");
    // The comma before "repaired" is missing. Another line follows, so the bad one cannot pass for
    // a last line cut short.
    EXPECT_EQ(ParseReport("{\"frame\":0,\"time\":0 \"repaired\":1}\n{}\n", &lines), "line 1: unexpected '\"'");
}

}  // namespace
