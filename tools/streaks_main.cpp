// streaks: draws synthetic tape dropouts into a Y4M clip, for measuring repairs.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "tools/run_streaks.h"
#include "video/byte_source.h"

namespace {

// The defaults quoted here are plain text and have to be kept in step with the initialisers in
// StreakOptions.
constexpr const char* kUsage =
    "usage: streaks [options] INPUT.y4m NOISY.y4m MASK.y4m\n"
    "Draws short one-line bright or dark streaks into the luma of every frame of\n"
    "INPUT, writes the result to NOISY and what was drawn to MASK (8-bit mono Y4M,\n"
    "255 = drawn). '-' as INPUT or NOISY means standard input or output.\n"
    "  --seed N         seed of the streak pattern (default 1)\n"
    "  --count N        streaks per frame (default 40)\n"
    "  --min-length N   shortest streak in pixels (default 4)\n"
    "  --max-length N   longest streak in pixels (default 60)\n"
    "  --weak-share F   share of faint streaks, 0 to 1 (default 0.25)\n";

// True only if the whole text is a number that fits T, so an empty string, 12x and a value too
// large for T fail. An unsigned T, as for the seed, also refuses a minus sign.
template <typename T>
bool ParseNumber(const std::string& text, T& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// The options start from the StreakOptions defaults; the files keep their command line order:
// INPUT, NOISY, MASK.
struct Arguments {
    StreakOptions options;
    std::vector<std::string> files;
};

// Returns "" when the arguments are usable, else what is wrong with them.
std::string ParseArguments(int argc, char** argv, Arguments& args) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A lone '-' has to count as a file name, as does a word without a leading '--'. Files and
        // options may be mixed in any order.
        if (arg.size() < 3 || arg.compare(0, 2, "--") != 0) {
            args.files.push_back(arg);
            continue;
        }
        if (i + 1 >= argc) return arg + " needs a value";
        // The next word is the value whatever it looks like, so '--seed --count' reports '--count'
        // as a bad seed.
        const std::string value = argv[++i];
        StreakOptions& o = args.options;
        bool ok = true;
        const char* expected = "";
        if (arg == "--seed") {
            ok = ParseNumber(value, o.seed);
            expected = "a whole number from 0 to 18446744073709551615";
        } else if (arg == "--count") {
            ok = ParseNumber(value, o.count) && o.count >= 0 && o.count <= 100000;
            expected = "a whole number from 0 to 100000";
        } else if (arg == "--min-length") {
            ok = ParseNumber(value, o.min_length) && o.min_length >= 1 && o.min_length <= 100000;
            expected = "a whole number from 1 to 100000";
        } else if (arg == "--max-length") {
            ok = ParseNumber(value, o.max_length) && o.max_length >= 1 && o.max_length <= 100000;
            expected = "a whole number from 1 to 100000";
        } else if (arg == "--weak-share") {
            // A NaN parses as a number but fails the comparisons, so it is refused.
            ok = ParseNumber(value, o.weak_share) && o.weak_share >= 0 && o.weak_share <= 1;
            expected = "a number from 0 to 1";
        } else {
            return "unknown option " + arg;
        }
        if (!ok) return arg + ": expected " + expected + ", got '" + value + "'";
    }
    // Checked after the loop, since the two options can come in either order and one may keep its
    // default: '--min-length 80' alone is refused because the longest is still 60.
    if (args.options.min_length > args.options.max_length)
        return "--min-length is above --max-length";
    if (args.files.size() != 3) return "expected INPUT, NOISY and MASK";
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    // Looked for before the arguments are parsed, so help appears even beside arguments that would
    // be refused.
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
            std::cout << kUsage;
            return 0;
        }
    }
    Arguments args;
    const std::string error = ParseArguments(argc, argv, args);
    if (!error.empty()) {
        std::cerr << "streaks: " << error << "\n" << kUsage;
        return 2;
    }
    const std::string& input_name = args.files[0];
    const std::string& noisy_name = args.files[1];
    // The input is opened before the outputs, so a mistyped input name does not create or empty an
    // output file.
    std::FILE* in = input_name == "-" ? stdin : std::fopen(input_name.c_str(), "rb");
    if (!in) {
        std::cerr << "streaks: cannot open " << input_name << " for reading\n";
        return 1;
    }
    std::FILE* noisy = noisy_name == "-" ? stdout : std::fopen(noisy_name.c_str(), "wb");
    if (!noisy) {
        std::cerr << "streaks: cannot open " << noisy_name << " for writing\n";
        return 1;
    }
    // Here '-' is an ordinary file name; standard output is left to NOISY.
    std::FILE* mask = std::fopen(args.files[2].c_str(), "wb");
    if (!mask) {
        std::cerr << "streaks: cannot open " << args.files[2] << " for writing\n";
        return 1;
    }
    const int status = RunStreaks(FileSource(in), input_name == "-" ? "standard input" : input_name, noisy,
                                  mask, args.options, std::cerr);
    // fclose can report a write that failed late. Standard output is not closed here; the flush in
    // RunStreaks covers it.
    const bool closed = std::fclose(mask) == 0 && (noisy == stdout || std::fclose(noisy) == 0);
    // A run that failed has already printed its own message, so its status is passed on without a
    // second one.
    if (status == 0 && !closed) {
        std::cerr << "streaks: could not finish writing the output\n";
        return 1;
    }
    return status;
}
