/*
 * Builds the option rows once, on first use, and serves each lookup and listing from that single
 * copy. The filter settings' rows are generated from the settings arrays, and the others are
 * written out in place. ParseOptions reaches a row through FindOption and acts on its action and
 * setting index, while HelpText walks the rows in order and prints their texts. A change to a row
 * therefore alters both what is accepted and what the help says.
 */
#include "cli/option_table.h"

#include <vector>

#include "cli/damage_report.h"
#include "cli/options.h"
#include "cli/thread_budget.h"
#include "host/settings.h"

namespace {

// The constructor taking a count and a character makes a string of one quotation mark; the name
// and the closing mark are appended to it.
std::string Quoted(const char* name) {
    std::string quoted(1, '"');
    quoted.append(name).push_back('"');
    return quoted;
}

// Takes the stored number, not a bool, so that CheckIsOn alone decides which values count as on.
std::string OnOff(int32_t value) { return CheckIsOn(value) ? "on" : "off"; }

// The index picks the row of kTrackSettings and is also stored in the option, so the range printed
// in the summary is the one ParseOptions checks against. `flag` is kept as a view, not copied: its
// characters must outlive the table, as those of a string literal do.
CommandLineOption TrackOption(std::string_view flag, TrackIndex index) {
    const TrackSetting& setting = kTrackSettings[index];
    // The values fill CommandLineOption by position, in the order its members are declared. Flag,
    // alias and value name share one type, so swapping two of them would still compile.
    return {flag, {}, "N", OptionAction::kTrack, index, OptionGroup::kFilterSettings,
            Quoted(setting.name) + ", " + std::to_string(setting.minimum) + " to " +
                std::to_string(setting.maximum) + ", default " + std::to_string(setting.initial),
            setting.meaning};
}

// A switch that turns its box to the opposite of the box's default.
CommandLineOption CheckOption(std::string_view flag, CheckIndex index) {
    // The summary is worked out from the default: for a box that starts on, it reads: turns "NAME"
    // off (default on). The 0 or 1 chosen here matches the value that ParseOptions stores for the
    // switch. The empty value name is what makes the parser refuse --flag=VALUE for it.
    const CheckSetting& setting = kCheckSettings[index];
    return {flag, {}, {}, OptionAction::kCheck, index, OptionGroup::kFilterSettings,
            "turns " + Quoted(setting.name) + " " + OnOff(CheckIsOn(setting.initial) ? 0 : 1) +
                " (default " + OnOff(setting.initial) + ")",
            setting.meaning};
}

// The column list comes from kReportColumns, so a column added there appears in the help without
// an edit here.
std::string ReportMeaning() {
    std::string meaning =
        "one line per frame, written as the frame reaches the output (a stop or a crash leaves every line before it), "
        "with the columns ";
    for (const ReportColumn& column : kReportColumns) {
        meaning.append(column.name).append(": ").append(column.meaning).append("; ");
    }
    // Each column leaves "; " behind it, and the last pair is cut before the full stop is added:
    // "a: x; b: y; " becomes "a: x; b: y". This counts on at least one column; with none, the cut
    // would eat into the introduction.
    meaning.resize(meaning.size() - 2);
    return meaning + ". CSV with a header line, or JSON Lines when FILE ends in .jsonl. rokina-plot draws it";
}

// Rows of one group must stay next to each other, because HelpText prints a heading whenever the
// group differs from the row before. The rows written out here carry 0 as their setting index,
// which the parser reads only for kTrack and kCheck. Without ROKINA_MEDIA the media rows are
// absent, so FindOption does not know their flags and ParseOptions reports them as unknown
// options.
std::vector<CommandLineOption> BuildTable() {
    constexpr OptionGroup kPictures = OptionGroup::kPictures;
    constexpr OptionGroup kRunning = OptionGroup::kRunning;
#ifdef ROKINA_MEDIA
    // Declared under the same condition as the rows that use it, so that a build without them has
    // no unused constant.
    constexpr OptionGroup kMediaFiles = OptionGroup::kMediaFiles;
#endif
    return {
        TrackOption("--threshold", kTrackThreshold),
        TrackOption("--min-run", kTrackMinRun),
        TrackOption("--comb-level", kTrackCombLevel),
        TrackOption("--comb-count", kTrackCombCount),
        TrackOption("--passes", kTrackPasses),
        CheckOption("--no-interlace", kCheckInterlace),
        CheckOption("--show-comb-map", kCheckShowCombMap),
        {"--fields", {}, kFieldsValues, OptionAction::kFields, 0, kPictures,
         "repair each field as a picture of its own; default auto",
         "tff or bff: every frame is split into its top field (rows 0, 2, 4, ...; the extra row of an odd "
         "height) and its bottom field; each field is repaired with the same field of the frames before and "
         "after, without the comb judgement, and the two are woven back (the order only says which comes "
         "first in time). off: whole frames. auto: from the Y4M header's interlace tag, It tff, Ib bff, Im "
         "each frame's own tag; where nothing says (Ip, no tag, a frame of Im without one), each frame that "
         "the comb judgement finds combed by field and the others whole; raw input and --show-comb-map off"},
        {"--lift-below-black", {}, {}, OptionAction::kLiftBelowBlack, 0, kPictures,
         "keep the filter's lift of luma below black to black",
         "the filter sets luma below black to black in the lines it examines; without this option such a "
         "sample is written back as it came in and is no repair (raw output always has the filter's value)"},
        {"--show-repairs", {}, {}, OptionAction::kShowRepairs, 0, kPictures,
         "the tuning view: repaired pixels painted magenta",
         "every pixel whose luma was repaired gets a strong colour through its chroma only (all pixels "
         "sharing its chroma sample), so that the picture stays readable while choosing the threshold and "
         "the minimum run; not for mono streams"},
#ifdef ROKINA_MEDIA
        {"--video-stream", {}, "N", OptionAction::kVideoStream, 0, kMediaFiles,
         "the video stream to repair, default the first",
         "N counts the input's streams from 0, as ffprobe lists them; every other stream is copied"},
        {"--codec", {}, "NAME", OptionAction::kCodec, 0, kMediaFiles, "the video encoder, default ffv1",
         "any libavcodec video encoder; ffv1 is lossless (version 3, 16 slices with CRCs by default), a "
         "lossy choice loses detail at every generation"},
        {"--codec-option", {}, "KEY=VALUE", OptionAction::kCodecOption, 0, kMediaFiles,
         "an option of the encoder (repeatable)", "as ffmpeg takes it after the codec, e.g. g=1 or slices=24"},
        {"--pixel-format", {}, "NAME", OptionAction::kPixelFormat, 0, kMediaFiles,
         "the encoded pixel format, default the input's",
         "only needed where the encoder cannot take the input's format: the run stops rather than change "
         "the depth or subsampling unasked"},
        {"--drop-stream", {}, "N", OptionAction::kDropStream, 0, kMediaFiles,
         "leave input stream N out of the output (repeatable)",
         "for a stream the output container cannot hold; without it such a stream stops the run before "
         "anything is written"},
        {"--stop-on-error", {}, {}, OptionAction::kStopOnError, 0, kMediaFiles,
         "stop at the first damaged packet",
         "by default a packet the decoder reports as damaged is named with its frame and time, the frame is "
         "kept as the decoder gives it and the run goes on; either way the output is a complete file"},
#endif
        {"--raw", {}, "WxH", OptionAction::kRaw, 0, kRunning, "raw frames instead of Y4M",
         "headerless frames of W x H PixelYC pixels: y, cb, cr, each a little-endian signed 16-bit "
         "number (luma 0 to 4096, chroma -2048 to 2048)"},
        {"--motion", {}, "on|off", OptionAction::kMotion, 0, kRunning,
         "neighbour frames moved onto each frame, default on (off with --raw)",
         "the previous and the next frame are aligned to each frame by block motion estimation before "
         "the filter compares them, so that moving detail (rolling credits, pans) is not taken for a "
         "dropout; off hands the filter the neighbour frames as they are"},
        {"--threads", {}, "N", OptionAction::kThreads, 0, kRunning,
         "1 to " + std::to_string(kMaxThreads) + ", default the number of cores",
         "frames filtered at once; the output is the same for every N. The default is lowered so that "
         "the frames held at once fit in half of the memory, and a count whose frames cannot fit is "
         "refused"},
        {kInsistOption, {}, {}, OptionAction::kIgnoreMemoryLimit, 0, kRunning,
         "run even where the frames held at once do not fit",
         "the memory is the smallest of the machine's, the address space the process has left (a 32-bit "
         "program's, an address-space limit such as ulimit -v) and its control group's limit; where the "
         "frames one thread holds need more than half of it, rokina refuses to start (exit 2) unless this "
         "option is given, and an explicit --threads count that does not fit runs as given. If memory "
         "then runs out, the frame is named, every frame before it is written, and rokina exits with 1"},
        {"--plugin", {}, "FILE", OptionAction::kPlugin, 0, kRunning, "load the filter from a plug-in file",
         "instead of the built-in one (a shared object, or the Windows plug-in in rokina.exe)"},
        {"--report", {}, "FILE", OptionAction::kReport, 0, kRunning, "write a damage report, frame by frame",
         ReportMeaning()},
        {"--quiet", "-q", {}, OptionAction::kQuiet, 0, kRunning, "no progress, notice or summary",
         "without it, a progress line while standard error is a terminal, and at the end, terminal or not, "
         "a summary: frames, luma samples repaired, the field mode, the time and the worst stretches of damage"},
        {"--version", {}, {}, OptionAction::kVersion, 0, kRunning, "print the version and exit", ""},
        {"--help", "-h", {}, OptionAction::kHelp, 0, kRunning, "print this help and exit", ""},
    };
}

}  // namespace

std::span<const CommandLineOption> CommandLineOptions() {
    // A local static is initialised by the first call, once even if threads race to it, and lives
    // until the program ends. Since the vector is const and never grows, the returned span and the
    // pointers from FindOption stay valid for as long.
    static const std::vector<CommandLineOption> table = BuildTable();
    return table;
}

// Compares whole names, so a shortened flag such as "--thresh" is not found. The scan returns the
// first match, which means that a flag or alias used twice would hide the later row.
const CommandLineOption* FindOption(std::string_view flag) {
    for (const CommandLineOption& option : CommandLineOptions()) {
        // Most rows have an empty alias; without the emptiness test, an empty `flag` would match
        // the first of them.
        if (option.flag == flag || (!option.alias.empty() && option.alias == flag)) return &option;
    }
    return nullptr;
}

// The switch has no default, so a compiler can warn when a new group lacks a heading. The media
// heading is compiled into every build, but HelpText asks only for groups that have rows in the
// table.
std::string_view GroupHeading(OptionGroup group) {
    switch (group) {
        case OptionGroup::kFilterSettings:
            return "Filter settings (the name the host editor shows, range, default)";
        case OptionGroup::kPictures:
            return "Pictures handed to the filter and what is written back";
        case OptionGroup::kMediaFiles:
            return "Media files (not Y4M)";
        case OptionGroup::kRunning:
            return "Input, output and running";
    }
    // Reached only by a value outside the enumerators.
    return {};
}

// The alias goes before the value name, so an option with both would read "--flag, -f N".
// HelpEntry uses the length of this text to place the summary.
std::string OptionSynopsis(const CommandLineOption& option) {
    std::string synopsis(option.flag);
    if (!option.alias.empty()) synopsis.append(", ").append(option.alias);
    if (!option.value_name.empty()) synopsis.append(" ").append(option.value_name);
    return synopsis;
}
