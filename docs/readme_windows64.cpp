// rokina_readme_windows64 TEMPLATE OUTPUT: writes README.txt, the English
// readme of the 64-bit Windows package, from TEMPLATE with "@VERSION@"
// replaced by the version, the line "@ARGUMENTS@" by the VapourSynth
// plugin's arguments as its argument table and the settings table give
// them, and "@HELP@" by what rokina --help prints. Written with CRLF line
// ends, as Windows Notepad reads it.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "cli/option_table.h"
#include "cli/options.h"
#include "docs/write_file.h"
#include "host/settings.h"
#include "vapoursynth/repair_arguments.h"

namespace {

constexpr std::string_view kIndent = "    ";
constexpr size_t kWidth = 78;

// `text` as lines of at most kWidth characters, each under kIndent.
std::string Wrapped(std::string_view text) {
    std::string out;
    std::string line(kIndent);
    while (!text.empty()) {
        const size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        if (line.size() > kIndent.size() && line.size() + 1 + word.size() > kWidth) {
            out += line + "\n";
            line = kIndent;
        }
        if (line.size() > kIndent.size()) line += ' ';
        line += word;
        text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
    }
    return out + line + "\n";
}

std::string Replace(std::string text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// What rokina's option for the same host choice says, for the arguments
// that are no filter setting.
const CommandLineOption& OptionFor(OptionAction action) {
    for (const CommandLineOption& option : CommandLineOptions()) {
        if (option.action == action) return option;
    }
    std::fprintf(stderr, "rokina_readme_windows64: no command-line option for an argument\n");
    std::exit(1);
}

std::string Argument(const RepairArgument& argument) {
    const RepairSettings defaults = DefaultRepairSettings();
    const std::string name(argument.name);
    switch (argument.kind) {
        case ArgumentKind::kTrack: {
            const TrackSetting& s = kTrackSettings[argument.setting];
            return name + "=" + std::to_string(s.initial) + "  (\"" + s.name + "\", " + std::to_string(s.minimum) +
                   " to " + std::to_string(s.maximum) + ")\n" + Wrapped(s.meaning);
        }
        case ArgumentKind::kCheck: {
            const CheckSetting& s = kCheckSettings[argument.setting];
            return name + "=" + (CheckIsOn(s.initial) ? "True" : "False") + "  (\"" + s.name + "\", True or False)\n" +
                   Wrapped(s.meaning);
        }
        case ArgumentKind::kFields:
            return name + "='" + std::string(kFieldModeNames[static_cast<int>(defaults.fields)]) +
                   "'  ('auto', 'tff', 'bff' or 'off')\n" +
                   Wrapped("tff or bff: every frame is repaired as its two fields, each with the same field of the frames "
                   "before and after (the order only says which comes first in time); off: whole frames; auto: "
                   "as each frame's _FieldBased says");
        case ArgumentKind::kSwitch:
            break;
    }
    const auto which = static_cast<HostSwitch>(argument.setting);
    const OptionAction action = which == HostSwitch::kShowRepairs      ? OptionAction::kShowRepairs
                                : which == HostSwitch::kLiftBelowBlack ? OptionAction::kLiftBelowBlack
                                                                       : OptionAction::kMotion;
    const bool on = which == HostSwitch::kShowRepairs      ? defaults.show_repairs
                    : which == HostSwitch::kLiftBelowBlack ? defaults.lift_below_black
                                                           : defaults.motion;
    const CommandLineOption& option = OptionFor(action);
    return name + "=" + (on ? "True" : "False") + "  (True or False; rokina.exe " + std::string(option.flag) +
           ")\n" + Wrapped(option.meaning);
}

std::string Lay(const std::string& prose) {
    std::string out;
    std::istringstream lines(prose);
    for (std::string line; std::getline(lines, line);) {
        if (line == "@ARGUMENTS@") {
            for (const RepairArgument& argument : kRepairArguments) out += Argument(argument);
        } else if (line == "@HELP@") {
            out += HelpText();
        } else {
            out += line + "\n";
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TEMPLATE OUTPUT\n", argv[0]);
        return 2;
    }
    std::ifstream input(argv[1], std::ios::binary);
    std::ostringstream prose;
    if (!input.is_open() || !(prose << input.rdbuf())) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    const std::string text = Lay(Replace(prose.str(), "@VERSION@", ROKINA_VERSION));
    if (!WriteFile(argv[2], Replace(text, "\n", "\r\n"))) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
