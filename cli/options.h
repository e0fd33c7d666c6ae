#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cli/field_mode.h"
#include "host/settings.h"

// What the command line asks for.
struct Options {
    enum class Action { kFilter, kHelp, kVersion };
    Action action = Action::kFilter;
    int32_t track[kTrackCount] = {};  // the settings' defaults unless given
    int32_t check[kCheckCount] = {};
    FieldsOption fields = FieldsOption::kAuto;
    bool lift_below_black = false;    // keep the filter's lift of luma below black (Y4M)
    bool show_repairs = false;        // paint the repaired pixels
    bool raw = false;                 // --raw WxH: headerless PixelYC frames
    int32_t raw_width = 0;
    int32_t raw_height = 0;
    int motion = -1;                  // --motion: 1 on, 0 off, -1 the default (on, off for --raw)
    int threads = 1;
    bool threads_given = false;       // --threads: not lowered to fit the memory, refused if it cannot
    bool ignore_memory_limit = false; // run even where the window of frames does not fit
    std::string plugin;               // empty: the built-in filter
    std::string report;               // --report: the damage report's file, or empty
    bool quiet = false;
    // Media files.
    int video_stream = -1;            // -1: the first video stream
    std::string codec;                // empty: ffv1
    std::vector<std::pair<std::string, std::string>> codec_options;
    std::string pixel_format;
    std::vector<int> drop_streams;
    bool stop_on_error = false;
    bool media_option_given = false;  // any of the above
    std::string input = "-";
    std::string output = "-";
};

inline constexpr int kMaxThreads = 256;

// Parses the arguments after the program name. Returns an empty string, or a
// message naming the option that is wrong and what it accepts.
std::string ParseOptions(std::span<const char* const> arguments, int default_threads, Options* options);

// The --help text, with every setting's name, range and default as the
// settings table gives them.
std::string HelpText();
