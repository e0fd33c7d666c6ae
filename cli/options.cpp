/*
 * Turns the command line into an Options and renders the help, both driven by the table in
 * cli/option_table. ParseOptions fills in the defaults, then goes through the arguments once from
 * left to right: it splits off the flag, looks it up, fetches a value if the row names one, and
 * stores the result according to the row's action. The first problem ends parsing with a message,
 * and an empty string means success. After an error, the Options may hold part of the command
 * line.
 */
#include "cli/options.h"

#include <charconv>
#include <string_view>

#include "cli/option_table.h"
#include "video/y4m_format.h"

namespace {

// A decimal integer filling all of `text` (an optional minus sign first).
bool ParseInteger(std::string_view text, int64_t* value) {
    // int64_t holds every 18-digit number, so the length cap keeps accepted text in range. It also
    // refuses longer text that is merely padded with zeros.
    if (text.empty() || text.size() > 18) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
    // from_chars stops at the first character that does not fit: "12x" stores 12 but leaves `end`
    // before the x, so the result is false. Callers must not use *value after a failure.
    return error == std::errc() && end == text.data() + text.size();
}

// `setting` is passed for track bars only, to add the name the host editor shows beside the flag.
std::string RangeError(std::string_view flag, int64_t minimum, int64_t maximum, std::string_view got,
                       std::string_view setting = {}) {
    std::string message = std::string(flag) + " takes an integer from " + std::to_string(minimum) +
                          " to " + std::to_string(maximum);
    if (!setting.empty()) message += " (\"" + std::string(setting) + "\")";
    return message + ", got '" + std::string(got) + "'";
}

// Returns the error message, or an empty string once the size is stored. Nothing in `options`
// changes unless the whole size is valid.
std::string ParseRawSize(std::string_view text, Options* options) {
    const size_t x = text.find('x');
    int64_t width = 0;
    int64_t height = 0;
    // The order of the tests matters: the x must exist before the text is cut around it, and both
    // sides are bounded before they are multiplied. "720x576" splits at index 3 into 720 and 576;
    // in "720x576x2" the height text is "576x2", which ParseInteger refuses.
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
    // Defaults go in before any argument is read, so the check after the loop sees a valid comb
    // map setting even when its switch was not given.
    for (int i = 0; i < kTrackCount; ++i) options->track[i] = kTrackSettings[i].initial;
    for (int i = 0; i < kCheckCount; ++i) options->check[i] = kCheckSettings[i].initial;
    options->threads = default_threads;

    int positional = 0;
    bool only_files = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        // A lone "-" is a file argument here, not an option, and so is an empty argument. After
        // "--", even a name such as "--raw" is taken as a file.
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
        std::string_view text;
        bool has_inline_value = false;
        // The split is at the first equals sign, so "--codec-option=g=1" gives the flag
        // "--codec-option" and the value "g=1".
        if (const size_t equals = argument.find('='); equals != std::string_view::npos) {
            flag = argument.substr(0, equals);
            text = argument.substr(equals + 1);
            has_inline_value = true;
        }
        const CommandLineOption* option = FindOption(flag);
        if (option == nullptr) return "unknown option '" + std::string(argument) + "' (see --help)";
        if (option->value_name.empty()) {
            // The flag is tested rather than the text, so that "--quiet=" is refused too although
            // its value is empty.
            if (has_inline_value) return std::string(flag) + " takes no value";
        } else if (!has_inline_value) {
            if (i + 1 == arguments.size()) return std::string(flag) + " needs a value";
            // The next argument is the value whatever it looks like, which lets a negative number
            // through: in "--threshold -5" the range check sees -5. Advancing `i` keeps the loop
            // from reading it again as an option.
            text = arguments[++i];
        }

        std::string error;
        int64_t number = 0;
        switch (option->action) {
            case OptionAction::kTrack: {
                const TrackSetting& setting = kTrackSettings[option->setting];
                if (!ParseInteger(text, &number) || number < setting.minimum || number > setting.maximum) {
                    return RangeError(flag, setting.minimum, setting.maximum, text, setting.name);
                }
                options->track[option->setting] = static_cast<int32_t>(number);
                break;
            }
            case OptionAction::kCheck:
                // Computed from the default, not from the current value, so giving the switch
                // twice has the same effect as giving it once.
                options->check[option->setting] = CheckIsOn(kCheckSettings[option->setting].initial) ? 0 : 1;
                break;
            case OptionAction::kFields:
                if (!ParseFieldsOption(text, &options->fields)) {
                    return std::string(flag) + " takes " + std::string(kFieldsValues) + ", got '" + std::string(text) + "'";
                }
                break;
            case OptionAction::kLiftBelowBlack:
                options->lift_below_black = true;
                break;
            case OptionAction::kShowRepairs:
                options->show_repairs = true;
                break;
            case OptionAction::kRaw:
                if (!(error = ParseRawSize(text, options)).empty()) return error;
                break;
            case OptionAction::kMotion:
                if (text != "on" && text != "off") return "--motion takes on or off, got '" + std::string(text) + "'";
                options->motion = text == "on" ? 1 : 0;
                break;
            case OptionAction::kThreads:
                if (!ParseInteger(text, &number) || number < 1 || number > kMaxThreads) {
                    return RangeError(flag, 1, kMaxThreads, text);
                }
                options->threads = static_cast<int>(number);
                // Lets an explicit count be told from the default stored above, even when the two
                // are equal.
                options->threads_given = true;
                break;
            case OptionAction::kIgnoreMemoryLimit:
                options->ignore_memory_limit = true;
                break;
            case OptionAction::kPlugin:
                if (text.empty()) return "--plugin needs a file name";
                options->plugin = std::string(text);
                break;
            case OptionAction::kReport:
                if (text.empty()) return "--report needs a file name";
                options->report = std::string(text);
                break;
            case OptionAction::kQuiet:
                options->quiet = true;
                break;
            case OptionAction::kVideoStream:
            case OptionAction::kDropStream:
                if (!ParseInteger(text, &number) || number < 0 || number > 9999) {
                    return RangeError(flag, 0, 9999, text);
                }
                // Both options share the range check, but a repeated --video-stream replaces the
                // earlier number while each --drop-stream adds one.
                if (option->action == OptionAction::kVideoStream) {
                    options->video_stream = static_cast<int>(number);
                } else {
                    options->drop_streams.push_back(static_cast<int>(number));
                }
                options->media_option_given = true;
                break;
            case OptionAction::kCodec:
            case OptionAction::kPixelFormat:
                if (text.empty()) return std::string(flag) + " needs a name";
                (option->action == OptionAction::kCodec ? options->codec : options->pixel_format) = std::string(text);
                options->media_option_given = true;
                break;
            case OptionAction::kCodecOption: {
                const size_t equals = text.find('=');
                // An empty key ("=1") is refused, but an empty value ("g=") is accepted. Later
                // equals signs belong to the value.
                if (equals == std::string_view::npos || equals == 0) {
                    return "--codec-option takes KEY=VALUE, got '" + std::string(text) + "'";
                }
                options->codec_options.emplace_back(std::string(text.substr(0, equals)),
                                                    std::string(text.substr(equals + 1)));
                options->media_option_given = true;
                break;
            }
            case OptionAction::kStopOnError:
                options->stop_on_error = true;
                options->media_option_given = true;
                break;
            case OptionAction::kVersion:
                // Only recorded here: parsing goes on, so a bad option further along is still an
                // error, and the last of --version and --help wins.
                options->action = Options::Action::kVersion;
                break;
            case OptionAction::kHelp:
                options->action = Options::Action::kHelp;
                break;
        }
    }
    // Checked after the loop because the two options may come in either order. With auto the pair
    // is accepted.
    if (CheckIsOn(options->check[kCheckShowCombMap]) &&
        (options->fields == FieldsOption::kTff || options->fields == FieldsOption::kBff)) {
        return "--show-comb-map and --fields " + std::string(options->fields == FieldsOption::kTff ? "tff" : "bff") +
               " do not go together: the comb map judges whole frames, and a field is not combed (use --fields off)";
    }
    return {};
}

namespace {

// "  FLAG  SUMMARY" and then the meaning, wrapped, indented under the summary.
std::string HelpEntry(const std::string& flag, const std::string& summary, std::string_view meaning) {
    constexpr size_t kIndent = 19;
    constexpr size_t kWidth = 79;
    std::string entry = "  " + flag;
    // "  --quiet, -q" is 13 characters long and gets 6 spaces to reach column 19. "
    // --lift-below-black" is already 20 long, so a single space separates it and its summary
    // starts further right.
    entry += entry.size() < kIndent ? std::string(kIndent - entry.size(), ' ') : std::string(" ");
    entry += summary + "\n";
    std::string line(kIndent, ' ');
    while (!meaning.empty()) {
        const size_t end = meaning.find(' ');
        const std::string_view word = meaning.substr(0, end);
        meaning = end == std::string_view::npos ? std::string_view{} : meaning.substr(end + 1);
        // The 1 counts the space before the word. The first word of a line is placed without this
        // test, so a word too long for the width gets a line of its own instead of looping
        // forever.
        if (line.size() > kIndent && line.size() + 1 + word.size() > kWidth) {
            entry += line + "\n";
            line.assign(kIndent, ' ');
        }
        if (line.size() > kIndent) line += ' ';
        line += word;
    }
    // Writes the last, unfilled line. An empty meaning, as --version has, leaves only the indent
    // and adds nothing.
    if (line.size() > kIndent) entry += line + "\n";
    return entry;
}

}  // namespace

std::string HelpText() {
    std::string text = "Usage: ";
    text.append(kUsage).append("\n").append(kDescription);
    const CommandLineOption* previous = nullptr;
    for (const CommandLineOption& option : CommandLineOptions()) {
        // The first row has no predecessor and gets a heading as well. `previous` can point into
        // the table because its rows stay in place.
        if (previous == nullptr || previous->group != option.group) {
            text.append("\n").append(GroupHeading(option.group)).append(":\n");
        }
        text += HelpEntry(OptionSynopsis(option), option.summary, option.meaning);
        previous = &option;
    }
    // kInputFormats ends with a newline, so "Exit status: " starts on a line of its own.
    text.append("\n").append(kInputFormats).append("Exit status: ").append(kExitStatus);
    return text;
}
