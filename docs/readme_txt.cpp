// rokina_readme TEMPLATE OUTPUT: writes readme.txt, the Japanese readme of
// the Windows package, from TEMPLATE (UTF-8 prose) with "@VERSION@" replaced
// by the version and the lines "@SETTINGS@" and "@PLUS_SETTINGS@" by the
// settings of rokina.auf and of rokina_plus.auf as the settings table and
// the option table give them. The result is wrapped for a
// fixed-pitch Japanese font and written as Windows Notepad reads it best:
// UTF-8 with a byte-order mark and CRLF line ends.
//
// Template lines indented by four or more spaces are kept as they are
// (commands); every other line is a paragraph, wrapped under its own indent,
// and list items ("・", "※", "1. ") hang under their first word.

#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>

#include "cli/option_table.h"
#include "docs/windows_readme.h"
#include "docs/japanese_wrap.h"
#include "host/settings.h"

namespace {

constexpr size_t kWidth = 78;
constexpr std::string_view kDetailIndent = "    ";

// The command-line form of a setting, as the option table has it.
std::string CommandLine(OptionAction action, int setting) {
    for (const CommandLineOption& option : CommandLineOptions()) {
        if (option.action == action && option.setting == setting) return OptionSynopsis(option);
    }
    return {};
}

// The flag of the first option that does `action`.
std::string Flag(OptionAction action) {
    for (const CommandLineOption& option : CommandLineOptions()) {
        if (option.action == action) return std::string(option.flag);
    }
    return {};
}

std::string Detail(std::string_view text) { return WrapJapanese(text, kDetailIndent, kDetailIndent, kWidth); }

std::string CheckBox(const CheckSetting& setting, const std::string& command_line) {
    const bool on = CheckIsOn(setting.initial);
    std::string text = "◆「" + std::string(setting.name) + "」（チェックボックス）\n";
    text += Detail(std::string("初期値：") + (on ? "オン" : "オフ") + "　rokina.exe では " + command_line +
                   (on ? " でオフ" : " でオン"));
    return text + Detail(setting.meaning_ja) + "\n";
}

std::string Settings() {
    std::string text;
    for (int i = 0; i < kTrackCount; ++i) {
        const TrackSetting& setting = kTrackSettings[i];
        text += "◆「" + std::string(setting.name) + "」（トラックバー）\n";
        text += Detail("範囲：" + std::to_string(setting.minimum) + "～" + std::to_string(setting.maximum) +
                       "　初期値：" + std::to_string(setting.initial) + "　rokina.exe では " +
                       CommandLine(OptionAction::kTrack, i));
        text += Detail(setting.meaning_ja) + "\n";
    }
    for (int i = 0; i < kCheckCount; ++i) text += CheckBox(kCheckSettings[i], CommandLine(OptionAction::kCheck, i));
    return text;
}

// rokina_plus.auf's check boxes, each with the option of rokina.exe that does the same.
std::string PlusSettings() {
    const std::string command_lines[kPlusCheckCount] = {
        CommandLine(OptionAction::kCheck, kCheckInterlace),  CommandLine(OptionAction::kCheck, kCheckShowCombMap),
        Flag(OptionAction::kFields) + " tff",                Flag(OptionAction::kMotion) + " off",
        Flag(OptionAction::kLiftBelowBlack),                 Flag(OptionAction::kShowRepairs),
    };
    std::string text;
    for (int i = 0; i < kPlusCheckCount; ++i) text += CheckBox(kPlusCheckSettings[i], command_lines[i]);
    return text;
}

// The indent that the continuation lines of a paragraph take.
std::string HangingIndent(std::string_view line, size_t indent) {
    const std::string_view body = line.substr(indent);
    size_t marker = 0;
    if (body.starts_with("・") || body.starts_with("※")) {
        marker = 2;
    } else if (const size_t dot = body.find(". "); dot != std::string_view::npos && dot > 0 && dot < 3 &&
                                                   body.substr(0, dot).find_first_not_of("0123456789") ==
                                                       std::string_view::npos) {
        marker = dot + 2;
    }
    return std::string(indent + marker, ' ');
}

std::string Lay(const std::string& prose) {
    std::string out;
    std::istringstream lines(prose);
    for (std::string line; std::getline(lines, line);) {
        if (line == "@SETTINGS@" || line == "@PLUS_SETTINGS@") {
            out += line == "@SETTINGS@" ? Settings() : PlusSettings();
            continue;
        }
        const size_t indent = line.find_first_not_of(' ');
        if (indent == std::string::npos || indent >= 4) {
            out += line + "\n";
            continue;
        }
        out += WrapJapanese(std::string_view(line).substr(indent), line.substr(0, indent),
                            HangingIndent(line, indent), kWidth);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) { return WriteWindowsReadme(argc, argv, "\xef\xbb\xbf", Lay); }
