// The settings table of README.md says what the programs say: one row for each
// setting of host/settings.h, with the name the editor shows, the option of
// the command line's option table (as --help names it), the argument of rokina.Repair, the range,
// the default and the meaning. A setting whose default, range, meaning or name
// changes fails here until the README does too.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/option_table.h"
#include "host/settings.h"
#include "vapoursynth/repair_arguments.h"

namespace {

using Row = std::vector<std::string>;

std::string Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The cells of the table rows under "## Settings", trimmed.
std::vector<Row> SettingsRows() {
    std::ifstream file(ROKINA_README_MD);
    std::vector<Row> rows;
    bool in_section = false;
    for (std::string line; std::getline(file, line);) {
        if (line.rfind("## ", 0) == 0) in_section = line == "## Settings";
        if (!in_section || line.rfind("| \"", 0) != 0) continue;
        Row cells;
        std::istringstream parts(line);
        std::string cell;
        std::getline(parts, cell, '|');  // before the first bar
        while (std::getline(parts, cell, '|')) cells.push_back(Trimmed(cell));
        rows.push_back(cells);
    }
    return rows;
}

// text between two marks (appended, not "a" + b, which GCC 12 warns of wrongly).
std::string Between(std::string_view mark, std::string_view text, std::string_view end_mark) {
    std::string result(mark);
    result.append(text).append(end_mark);
    return result;
}

std::string Code(std::string_view text) { return Between("`", text, "`"); }

std::string OptionOf(OptionAction action, int setting) {
    for (const CommandLineOption& option : CommandLineOptions()) {
        if (option.action == action && option.setting == setting) return OptionSynopsis(option);
    }
    return "(no option)";
}

std::string ArgumentOf(ArgumentKind kind, int setting) {
    for (const RepairArgument& argument : kRepairArguments) {
        if (argument.kind == kind && argument.setting == setting) return std::string(argument.name);
    }
    return "(no argument)";
}

// The table's multiplication sign where the programs' ASCII text has " x ".
std::string AsInReadme(std::string meaning) {
    for (size_t at; (at = meaning.find("(x ")) != std::string::npos;) meaning.replace(at, 2, "(\xc3\x97");
    return meaning;
}

std::string OnOff(int32_t value) { return CheckIsOn(value) ? "on" : "off"; }

TEST(ReadmeSettings, TheTableHasOneRowForEachSettingAsTheProgramsHaveIt) {
    const std::vector<Row> rows = SettingsRows();
    ASSERT_EQ(rows.size(), static_cast<size_t>(kTrackCount) + kCheckCount)
        << ROKINA_README_MD << ": the rows of the table under \"## Settings\"";
    for (int i = 0; i < kTrackCount; ++i) {
        const TrackSetting& setting = kTrackSettings[i];
        const Row& row = rows[i];
        SCOPED_TRACE(setting.name);
        ASSERT_EQ(row.size(), 6u);
        EXPECT_EQ(row[0], Between("\"", setting.name, "\""));
        EXPECT_EQ(row[1], Code(OptionOf(OptionAction::kTrack, i)));
        EXPECT_EQ(row[2], Code(ArgumentOf(ArgumentKind::kTrack, i)));
        EXPECT_EQ(row[3], std::to_string(setting.minimum) + "\xe2\x80\x93" + std::to_string(setting.maximum));
        EXPECT_EQ(row[4], std::to_string(setting.initial));
        EXPECT_EQ(row[5], AsInReadme(setting.meaning));
    }
    for (int i = 0; i < kCheckCount; ++i) {
        const CheckSetting& setting = kCheckSettings[i];
        const Row& row = rows[kTrackCount + i];
        SCOPED_TRACE(setting.name);
        ASSERT_EQ(row.size(), 6u);
        EXPECT_EQ(row[0], Between("\"", setting.name, "\" (check box)"));
        EXPECT_EQ(row[1], Code(OptionOf(OptionAction::kCheck, i)) + " turns it " +
                              OnOff(CheckIsOn(setting.initial) ? 0 : 1));
        EXPECT_EQ(row[2], Code(ArgumentOf(ArgumentKind::kCheck, i)));
        EXPECT_EQ(row[3], "on, off");
        EXPECT_EQ(row[4], OnOff(setting.initial));
        EXPECT_EQ(row[5], AsInReadme(setting.meaning));
    }
}

}  // namespace
