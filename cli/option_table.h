#pragma once

#include <span>
#include <string>
#include <string_view>

// The one table of rokina's command-line options. The parser finds options in
// it, and --help and the manual page (docs/) list it; the filter settings'
// rows take their names, ranges, defaults and meanings from host/settings.h.

// What the parser does with an option once it has found it.
enum class OptionAction {
    kTrack,    // sets track bar `setting` to its value, within the setting's range
    kCheck,    // turns check box `setting` to the opposite of its default
    kFields,
    kLiftBelowBlack,
    kShowRepairs,
    kRaw,
    kMotion,
    kThreads,
    kIgnoreMemoryLimit,
    kPlugin,
    kReport,
    kQuiet,
    kVersion,
    kHelp,
};

enum class OptionGroup { kFilterSettings, kPictures, kRunning };

struct CommandLineOption {
    std::string_view flag;        // "--threshold"
    std::string_view alias;       // a short form ("-q"), or empty
    std::string_view value_name;  // the value's name in the help ("N"); empty: the option takes none
    OptionAction action;
    int setting;                  // kTrack and kCheck: the index in the settings table
    OptionGroup group;
    std::string summary;          // one line: its range and default, or what it does
    std::string meaning;          // what it means, or empty
};

// Every option, grouped, in the order the help and the manual list them.
std::span<const CommandLineOption> CommandLineOptions();

// The option whose flag or alias is `flag`, or nullptr.
const CommandLineOption* FindOption(std::string_view flag);

// The heading that --help puts above a group.
std::string_view GroupHeading(OptionGroup group);

// "--quiet, -q" or "--threshold N": how the help names an option.
std::string OptionSynopsis(const CommandLineOption& option);

// Prose that the help and the manual share, broken into lines as the help shows it.
inline constexpr std::string_view kUsage = "rokina [options] [INPUT [OUTPUT]]";
inline constexpr std::string_view kDescription =
    "Repairs tape dropouts (short one-line streaks of impulse noise in the luma) in a\n"
    "YUV4MPEG2 (Y4M) stream. INPUT and OUTPUT default to standard input and output;\n"
    "'-' names them too. Options take their value as --option N or --option=N.\n";
inline constexpr std::string_view kInputFormats =
    "Y4M: 4:2:0 (any chroma siting), 4:2:2, 4:4:4, 4:1:1 (DV, C411) and mono, 8 to 16\n"
    "bits, limited or full range (XCOLORRANGE), any interlace tag. The output keeps the\n"
    "input's header; whatever the filter did not change comes out bit for bit as it\n"
    "went in.\n";
inline constexpr std::string_view kExitStatus =
    "0 done; 1 bad, unsupported or truncated input, a read or write error, or memory\n"
    "running out (every complete frame before the problem is written); 2 bad options,\n"
    "options that do not fit the stream (--show-comb-map on fields, --show-repairs on\n"
    "mono), an output that is the input file, or frames too large for the memory\n"
    "(nothing is written); 128 + the signal's number when stopped by SIGHUP (129),\n"
    "SIGINT or Ctrl-C (130) or SIGTERM (143): the frames written are complete, and a\n"
    "second signal ends rokina at once.\n";
