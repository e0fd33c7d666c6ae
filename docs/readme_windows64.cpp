// rokina_readme_windows64 TEMPLATE OUTPUT: writes README.txt, the English
// readme of the 64-bit Windows package, from TEMPLATE with "@VERSION@"
// replaced by the version, the line "@ARGUMENTS@" by the VapourSynth
// plugin's arguments as its argument table and the settings table give
// them, and "@HELP@" by what rokina --help prints. Written with CRLF line
// ends, as Windows Notepad reads it.

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "cli/option_table.h"
#include "cli/options.h"
#include "docs/windows_readme.h"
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
    // A host choice: its default, and what it does as rokina's option of the
    // same choice says it (the mask has no option).
    const auto choice = [&](bool on, OptionAction action) {
        const CommandLineOption& option = OptionFor(action);
        return name + "=" + (on ? "True" : "False") + "  (True or False; rokina.exe " + std::string(option.flag) +
               ")\n" + Wrapped(option.meaning);
    };
    switch (static_cast<HostSwitch>(argument.setting)) {
        case HostSwitch::kShowRepairs:
            return choice(defaults.show_repairs, OptionAction::kShowRepairs);
        case HostSwitch::kLiftBelowBlack:
            return choice(defaults.lift_below_black, OptionAction::kLiftBelowBlack);
        case HostSwitch::kMotion:
            return choice(defaults.motion, OptionAction::kMotion);
        case HostSwitch::kMask:
            return name + "=" + (defaults.mask ? "True" : "False") + "  (True or False)\n" +
                   Wrapped("instead of the picture, where the luma was repaired: a GRAY clip of the luma's size and "
                           "depth, at its maximum where a sample was repaired and 0 elsewhere, for "
                           "std.MaskedMerge; not with show_repairs or show_comb_map");
    }
    return {};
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

int main(int argc, char** argv) { return WriteWindowsReadme(argc, argv, "", Lay); }
