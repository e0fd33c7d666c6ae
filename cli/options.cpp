#include "cli/options.h"

#include <charconv>
#include <string_view>

#include "video/y4m_format.h"

namespace {

struct TrackOption {
    std::string_view flag;
    TrackIndex index;
};

inline constexpr TrackOption kTrackOptions[] = {
    {"--threshold", kTrackThreshold}, {"--min-run", kTrackMinRun}, {"--comb-level", kTrackCombLevel},
    {"--comb-count", kTrackCombCount}, {"--passes", kTrackPasses},
};

// A decimal integer filling all of `text` (an optional minus sign first).
bool ParseInteger(std::string_view text, int64_t* value) {
    if (text.empty() || text.size() > 18) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return error == std::errc() && end == text.data() + text.size();
}

std::string RangeError(std::string_view flag, int64_t minimum, int64_t maximum, std::string_view got,
                       std::string_view setting = {}) {
    std::string message = std::string(flag) + " takes an integer from " + std::to_string(minimum) +
                          " to " + std::to_string(maximum);
    if (!setting.empty()) message += " (\"" + std::string(setting) + "\")";
    return message + ", got '" + std::string(got) + "'";
}

std::string ParseRawSize(std::string_view text, Options* options) {
    const size_t x = text.find('x');
    int64_t width = 0;
    int64_t height = 0;
    if (x == std::string_view::npos || !ParseInteger(text.substr(0, x), &width) ||
        !ParseInteger(text.substr(x + 1), &height) || width < 1 || height < 1 ||
        width > kMaxFrameSide || height > kMaxFrameSide || width * height > kMaxFramePixels) {
        return "--raw takes WIDTHxHEIGHT, each side 1 to " + std::to_string(kMaxFrameSide) +
               " and at most " + std::to_string(kMaxFramePixels) + " pixels, got '" + std::string(text) + "'";
    }
    options->raw = true;
    options->raw_width = static_cast<int32_t>(width);
    options->raw_height = static_cast<int32_t>(height);
    return {};
}

}  // namespace

std::string ParseOptions(std::span<const char* const> arguments, int default_threads, Options* options) {
    for (int i = 0; i < kTrackCount; ++i) options->track[i] = kTrackSettings[i].initial;
    for (int i = 0; i < kCheckCount; ++i) options->check[i] = kCheckSettings[i].initial;
    options->threads = default_threads;

    int positional = 0;
    bool only_files = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        if (only_files || argument == "-" || !argument.starts_with("-")) {
            if (positional == 2) return "too many files: '" + std::string(argument) + "' (at most INPUT and OUTPUT)";
            (positional++ == 0 ? options->input : options->output) = std::string(argument);
            continue;
        }
        if (argument == "--") {
            only_files = true;
            continue;
        }
        // --flag=VALUE or --flag VALUE
        std::string_view flag = argument;
        std::string_view inline_value;
        bool has_inline_value = false;
        if (const size_t equals = argument.find('='); equals != std::string_view::npos) {
            flag = argument.substr(0, equals);
            inline_value = argument.substr(equals + 1);
            has_inline_value = true;
        }
        auto value = [&](std::string_view* out) -> std::string {
            if (has_inline_value) {
                *out = inline_value;
            } else if (i + 1 < arguments.size()) {
                *out = arguments[++i];
            } else {
                return std::string(flag) + " needs a value";
            }
            return {};
        };
        auto no_value = [&]() -> std::string {
            return has_inline_value ? std::string(flag) + " takes no value" : std::string();
        };

        const TrackOption* track_option = nullptr;
        for (const TrackOption& candidate : kTrackOptions) {
            if (candidate.flag == flag) track_option = &candidate;
        }
        std::string error;
        std::string_view text;
        if (track_option != nullptr) {
            const TrackSetting& setting = kTrackSettings[track_option->index];
            if (!(error = value(&text)).empty()) return error;
            int64_t number = 0;
            if (!ParseInteger(text, &number) || number < setting.minimum || number > setting.maximum) {
                return RangeError(flag, setting.minimum, setting.maximum, text, setting.name);
            }
            options->track[track_option->index] = static_cast<int32_t>(number);
        } else if (flag == "--no-interlace") {
            if (!(error = no_value()).empty()) return error;
            options->check[kCheckInterlace] = 0;
        } else if (flag == "--show-comb-map") {
            if (!(error = no_value()).empty()) return error;
            options->check[kCheckShowCombMap] = 1;
        } else if (flag == "--raw") {
            if (!(error = value(&text)).empty()) return error;
            if (!(error = ParseRawSize(text, options)).empty()) return error;
        } else if (flag == "--threads") {
            if (!(error = value(&text)).empty()) return error;
            int64_t number = 0;
            if (!ParseInteger(text, &number) || number < 1 || number > kMaxThreads) {
                return RangeError(flag, 1, kMaxThreads, text);
            }
            options->threads = static_cast<int>(number);
        } else if (flag == "--plugin") {
            if (!(error = value(&text)).empty()) return error;
            if (text.empty()) return "--plugin needs a file name";
            options->plugin = std::string(text);
        } else if (flag == "--quiet" || flag == "-q") {
            if (!(error = no_value()).empty()) return error;
            options->quiet = true;
        } else if (flag == "--version") {
            options->action = Options::Action::kVersion;
        } else if (flag == "--help" || flag == "-h") {
            options->action = Options::Action::kHelp;
        } else {
            return "unknown option '" + std::string(argument) + "' (see --help)";
        }
    }
    return {};
}

namespace {

// "  FLAG  SUMMARY" and then the meaning, wrapped, indented under the summary.
std::string HelpEntry(const std::string& flag, const std::string& summary, std::string_view meaning) {
    constexpr size_t kIndent = 19;
    constexpr size_t kWidth = 79;
    std::string entry = "  " + flag;
    entry += entry.size() < kIndent ? std::string(kIndent - entry.size(), ' ') : std::string(" ");
    entry += summary + "\n";
    std::string line(kIndent, ' ');
    while (!meaning.empty()) {
        const size_t end = meaning.find(' ');
        const std::string_view word = meaning.substr(0, end);
        meaning = end == std::string_view::npos ? std::string_view{} : meaning.substr(end + 1);
        if (line.size() > kIndent && line.size() + 1 + word.size() > kWidth) {
            entry += line + "\n";
            line.assign(kIndent, ' ');
        }
        if (line.size() > kIndent) line += ' ';
        line += word;
    }
    if (line.size() > kIndent) entry += line + "\n";
    return entry;
}

std::string Quoted(const char* name) {
    std::string quoted(1, '"');
    quoted.append(name).push_back('"');
    return quoted;
}

std::string OnOff(int32_t value) { return CheckIsOn(value) ? "on" : "off"; }

}  // namespace

std::string HelpText() {
    std::string text =
        "Usage: rokina [options] [INPUT [OUTPUT]]\n"
        "Repairs tape dropouts (short one-line streaks of impulse noise in the luma) in a\n"
        "YUV4MPEG2 (Y4M) stream. INPUT and OUTPUT default to standard input and output;\n"
        "'-' names them too. Options take their value as --option N or --option=N.\n\n"
        "Filter settings (the name the host editor shows, range, default):\n";
    for (const TrackOption& option : kTrackOptions) {
        const TrackSetting& setting = kTrackSettings[option.index];
        std::string summary = Quoted(setting.name);
        summary += ", " + std::to_string(setting.minimum) + " to " + std::to_string(setting.maximum) +
                   ", default " + std::to_string(setting.initial);
        text += HelpEntry(std::string(option.flag) + " N", summary, setting.meaning);
    }
    const CheckSetting& interlace = kCheckSettings[kCheckInterlace];
    const CheckSetting& comb_map = kCheckSettings[kCheckShowCombMap];
    text += HelpEntry("--no-interlace",
                      "turns " + Quoted(interlace.name) + " off (default " + OnOff(interlace.initial) + ")",
                      interlace.meaning);
    text += HelpEntry("--show-comb-map",
                      "turns " + Quoted(comb_map.name) + " on (default " + OnOff(comb_map.initial) + ")",
                      comb_map.meaning);
    text += "\nInput, output and running:\n";
    text += HelpEntry("--raw WxH", "raw frames instead of Y4M",
                      "headerless frames of W x H PixelYC pixels: y, cb, cr, each a little-endian "
                      "signed 16-bit number (luma 0 to 4096, chroma -2048 to 2048)");
    text += HelpEntry("--threads N", "1 to " + std::to_string(kMaxThreads) + ", default the number of cores",
                      "frames filtered at once; the output is the same for every N");
    text += HelpEntry("--plugin FILE", "load the filter from a plug-in file",
                      "instead of the built-in one (a shared object, or the Windows plug-in in rokina.exe)");
    text += HelpEntry("--quiet, -q", "no progress on standard error", "");
    text += HelpEntry("--version", "print the version and exit", "");
    text += HelpEntry("--help, -h", "print this help and exit", "");
    text +=
        "\nY4M: 4:2:0 (any chroma siting), 4:2:2, 4:4:4 and mono, 8 to 16 bits, limited or\n"
        "full range (XCOLORRANGE), any interlace tag. The output keeps the input's header;\n"
        "whatever the filter did not change comes out bit for bit as it went in.\n"
        "Exit status: 0 done; 1 bad, unsupported or truncated input, or an output error\n"
        "(every complete frame before the problem is written); 2 bad options.\n";
    return text;
}
