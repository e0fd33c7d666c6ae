#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "cli/field_mode.h"
#include "video/luma_repairs.h"

// The damage report: one line per frame written, in CSV with a header line
// or in JSON Lines. Its columns are named here once, in their order; later
// versions only add columns at the end.
struct ReportColumn {
    std::string_view name;
    std::string_view meaning;
};

inline constexpr ReportColumn kReportColumns[] = {
    {"frame", "the frame's number, counting from 0"},
    {"time", "its time in seconds from the start (from the frame rate, or the media file's timestamp); empty "
             "(null in JSON) when the stream gives no frame rate"},
    {"repaired", "luma samples repaired"},
    {"repaired_percent", "their share of the frame's luma samples, in percent"},
    {"streaks", "runs of repaired samples side by side in a row"},
    {"longest_streak", "the longest of them, in samples"},
    {"fields", "field when the frame was repaired as two fields, whole when as one picture"},
    {"fields_reason", "why: option (--fields said, or --show-comb-map: whole), tag (the stream's interlace tag "
                      "said), picture (nothing said, and the comb judgement of the frame's picture decided), "
                      "default (nothing said and nothing judged: whole)"},
};

// One line of the report.
struct ReportLine {
    int64_t frame = 0;
    double seconds = 0;  // NaN when unknown
    RepairCounts repaired;
    double repaired_percent = 0;
    bool as_fields = false;
    std::string fields_reason;
};

enum class ReportFormat { kCsv, kJsonLines };

// JSON Lines for a name ending in .jsonl, CSV for any other.
ReportFormat ReportFormatFor(std::string_view path);

// The line of one frame, its line end included; the CSV header line is
// ReportHeader's.
std::string ReportText(const ReportLine& line, ReportFormat format);
std::string ReportHeader(ReportFormat format);  // empty for JSON Lines

// Writes the report as the frames are written: every line goes out to the
// file at once, so that a crash or a stop leaves every line before it.
class ReportWriter {
public:
    ReportWriter() = default;
    ReportWriter(const ReportWriter&) = delete;
    ReportWriter& operator=(const ReportWriter&) = delete;
    ~ReportWriter();

    // Creates `path` and writes the header. An empty string, or what failed.
    std::string Open(const std::string& path);
    // False once a write failed; Close() then says why.
    bool Write(const ReportLine& line);
    // Writes and takes out of `lines` (in frame order) those of frames
    // before `frame`.
    void WriteBefore(int64_t frame, std::deque<ReportLine>* lines);
    // Closes the file. An empty string, or the first failure of the run.
    std::string Close();

private:
    bool Put(const std::string& text);

    std::FILE* file_ = nullptr;
    std::string path_;
    ReportFormat format_ = ReportFormat::kCsv;
    std::string error_;
};

// Reads a report of either format (told apart by its first byte). Columns
// are found by name, so that reports with more columns still read. Returns
// an empty string, or what is wrong and on which line.
std::string ParseReport(std::string_view text, std::vector<ReportLine>* lines);
