/*
 * Turns report lines into CSV or JSON Lines text and back. ReportWriter sends the text from
 * ReportText through Put, which flushes each line and keeps the first failure for Close.
 * ParseReport goes the other way: either format becomes a map from column name to text, and LineOf
 * converts that map, so both formats share one set of rules for missing and malformed values.
 * Values are written without quoting or escaping, so the words in a line must hold no comma,
 * quote, backslash or line end.
 */
#include "cli/damage_report.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

namespace {

std::string Number(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A report's values by column name, as text.
using Values = std::map<std::string, std::string, std::less<>>;

// The whole text must be the number: an empty text, `12x` and a value too large for 64 bits all
// fail.
bool ParseInteger(std::string_view text, int64_t* value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// Reads back what ReportText writes for an unknown time, empty in CSV and null in JSON, as NaN.
// The same holds for the other real column.
bool ParseReal(std::string_view text, double* value) {
    if (text.empty() || text == "null") {
        *value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return error == std::errc() && end == text.data() + text.size();
}

// The line's values into `line`; what is missing or wrong, or empty.
std::string LineOf(const Values& values, ReportLine* line) {
    auto text = [&](std::string_view name) -> const std::string* {
        const auto found = values.find(name);
        return found == values.end() ? nullptr : &found->second;
    };
    // A missing optional column is no error and leaves the default in the ReportLine, while a
    // malformed value is an error even there.
    auto integer = [&](std::string_view name, int64_t* value, bool required) -> std::string {
        const std::string* found = text(name);
        if (found == nullptr) return required ? "no " + std::string(name) : std::string();
        return ParseInteger(*found, value) ? std::string() : std::string(name) + " '" + *found + "' is not a whole number";
    };
    auto real = [&](std::string_view name, double* value) -> std::string {
        const std::string* found = text(name);
        if (found == nullptr) return "no " + std::string(name);
        return ParseReal(*found, value) ? std::string() : std::string(name) + " '" + *found + "' is not a number";
    };
    // The list is built before the loop starts, so all six conversions run, and the first error in
    // column order is the one returned. `line` may be partly filled by then.
    for (std::string error : {integer("frame", &line->frame, true), real("time", &line->seconds),
                              integer("repaired", &line->repaired.samples, true),
                              real("repaired_percent", &line->repaired_percent),
                              integer("streaks", &line->repaired.streaks, false),
                              integer("longest_streak", &line->repaired.longest_streak, false)}) {
        if (!error.empty()) return error;
    }
    // Any word other than `field`, or no such column, means the frame was repaired whole.
    if (const std::string* fields = text("fields")) line->as_fields = *fields == "field";
    if (const std::string* reason = text("fields_reason")) line->fields_reason = *reason;
    return {};
}

// Empty parts are kept, so `a,,b` gives three and an empty line gives one; ParseReport relies on
// this when it compares the number of values with the number of columns. The parts point into the
// caller's text.
std::vector<std::string_view> Split(std::string_view line, char separator) {
    std::vector<std::string_view> parts;
    while (true) {
        const size_t end = line.find(separator);
        parts.push_back(line.substr(0, end));
        if (end == std::string_view::npos) return parts;
        line.remove_prefix(end + 1);
    }
}

// One flat JSON object of numbers, strings without escapes, and null.
std::string ParseObject(std::string_view text, Values* values) {
    // The one read position, which both helpers below move forward. Text after the closing brace
    // is not looked at.
    size_t at = 0;
    auto skip_space = [&] {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r')) ++at;
    };
    auto string = [&](std::string* out) {
        if (at >= text.size() || text[at] != '"') return false;
        const size_t end = text.find('"', at + 1);
        if (end == std::string_view::npos) return false;
        *out = std::string(text.substr(at + 1, end - at - 1));
        at = end + 1;
        // A backslash is refused rather than decoded. An escaped quote ends the search early, but
        // the backslash before it is then in `out`, so that string is refused too.
        return out->find('\\') == std::string::npos;
    };
    skip_space();
    if (at >= text.size() || text[at++] != '{') return "not a JSON object";
    while (true) {
        skip_space();
        std::string key;
        if (!string(&key)) return "a key is not a plain string";
        skip_space();
        if (at >= text.size() || text[at++] != ':') return std::string("no ':' after ").append(key);
        skip_space();
        std::string value;
        if (at < text.size() && text[at] == '"') {
            if (!string(&value)) return std::string("the value of ").append(key).append(" is not a plain string");
        } else {
            // A bare value runs up to the next comma, brace or space and is not checked here: from
            // `12.5}` it takes `12.5` and leaves the brace for the check below. LineOf judges the
            // number.
            const size_t end = text.find_first_of(",} \t\r", at);
            if (end == std::string_view::npos) return "the object does not end";
            value = std::string(text.substr(at, end - at));
            at = end;
        }
        (*values)[key] = std::move(value);
        skip_space();
        if (at >= text.size()) return "the object does not end";
        const char next = text[at++];
        if (next == '}') return {};
        if (next != ',') return std::string("unexpected '").append(1, next).append("'");
    }
}

}  // namespace

// The ending is compared with its case, so `.JSONL` gives CSV.
ReportFormat ReportFormatFor(std::string_view path) {
    return path.ends_with(".jsonl") ? ReportFormat::kJsonLines : ReportFormat::kCsv;
}

std::string ReportHeader(ReportFormat format) {
    if (format == ReportFormat::kJsonLines) return {};
    std::string header;
    for (const ReportColumn& column : kReportColumns) {
        if (!header.empty()) header += ',';
        header += column.name;
    }
    return header + "\n";
}

std::string ReportText(const ReportLine& line, ReportFormat format) {
    const bool json = format == ReportFormat::kJsonLines;
    const std::string time = std::isnan(line.seconds) ? (json ? "null" : "") : Number("%.6f", line.seconds);
    // These must stand in the order of kReportColumns. The assertion below compares only the
    // counts, so two swapped values would compile and land under the wrong names.
    const std::string values[] = {
        std::to_string(line.frame),
        time,
        std::to_string(line.repaired.samples),
        Number("%.6f", line.repaired_percent),
        std::to_string(line.repaired.streaks),
        std::to_string(line.repaired.longest_streak),
        line.as_fields ? "field" : "whole",
        line.fields_reason,
    };
    static_assert(std::size(values) == std::size(kReportColumns));
    // Index 6 is `fields`. JSON puts quotes around this column and those after it, so a number
    // added at the end would be quoted as well unless this rule changes.
    constexpr size_t kFirstText = 6;  // the columns from here on are words
    std::string text = json ? "{" : "";
    for (size_t i = 0; i < std::size(values); ++i) {
        if (i > 0) text += ',';
        if (json) {
            text.append("\"").append(kReportColumns[i].name).append("\":");
            text += i >= kFirstText ? "\"" + values[i] + "\"" : values[i];
        } else {
            text += values[i];
        }
    }
    return text + (json ? "}\n" : "\n");
}

// A failure to close is lost here; a caller that wants to know calls Close() first.
ReportWriter::~ReportWriter() { Close(); }

std::string ReportWriter::Open(const std::string& path) {
    path_ = path;
    format_ = ReportFormatFor(path);
    // Replaces a file of that name, and binary mode keeps the line ends the same on every
    // platform.
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) return "cannot create the report " + path + ": " + std::strerror(errno);
    // The JSON Lines header is empty, and writing nothing counts as success.
    if (!Put(ReportHeader(format_))) return error_;
    return {};
}

// After the first failure nothing more is written, so the message that Close() returns stays that
// of the first. The file must have been opened.
bool ReportWriter::Put(const std::string& text) {
    if (!error_.empty()) return false;
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0) {
        error_ = "cannot write the report " + path_ + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool ReportWriter::Write(const ReportLine& line) { return Put(ReportText(line, format_)); }

// Stops at the first line that is not before `frame`: with frames 3, 4 and 5 waiting and `frame`
// 5, it writes 3 and 4. Lines leave the queue even when the write fails; the failure stays in
// `error_`.
void ReportWriter::WriteBefore(int64_t frame, std::deque<ReportLine>* lines) {
    while (!lines->empty() && lines->front().frame < frame) {
        Write(lines->front());
        lines->pop_front();
    }
}

std::string ReportWriter::Close() {
    if (file_ != nullptr) {
        if (std::fclose(file_) != 0 && error_.empty()) {
            error_ = "cannot write the report " + path_ + ": " + std::strerror(errno);
        }
        // Makes a second Close(), such as the destructor's, skip the file and return the same
        // result.
        file_ = nullptr;
    }
    return error_;
}

std::string ParseReport(std::string_view text, std::vector<ReportLine>* lines) {
    const bool json = !text.empty() && text.front() == '{';
    std::vector<std::string> columns;
    int64_t number = 0;
    while (!text.empty()) {
        // Empty lines are counted too, so the number in an error matches the line in the file.
        ++number;
        const size_t end = text.find('\n');
        const bool last_cut = end == std::string_view::npos;  // a run that was killed mid-line
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty()) continue;
        Values values;
        std::string error;
        if (json) {
            error = ParseObject(line, &values);
        } else if (columns.empty()) {
            // The first line that is not empty names the CSV columns; their order may differ from
            // kReportColumns.
            for (std::string_view name : Split(line, ',')) columns.emplace_back(name);
            continue;
        } else {
            const std::vector<std::string_view> fields = Split(line, ',');
            if (fields.size() != columns.size()) {
                error = std::to_string(fields.size()) + " values for " + std::to_string(columns.size()) + " columns";
            }
            for (size_t i = 0; error.empty() && i < fields.size(); ++i) values[columns[i]] = std::string(fields[i]);
        }
        ReportLine parsed;
        if (error.empty()) error = LineOf(values, &parsed);
        // An unreadable last line without a line end is dropped in silence: `12,0.48` under eight
        // columns has too few values. A cut line that still parses is kept. An unreadable line
        // with its line end stops the reading, and the lines before it stay in `lines`.
        if (!error.empty() && last_cut) break;
        if (!error.empty()) return "line " + std::to_string(number) + ": " + error;
        lines->push_back(std::move(parsed));
    }
    return {};
}
