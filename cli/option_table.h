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
    kVideoStream,
    kCodec,
    kCodecOption,
    kPixelFormat,
    kDropStream,
    kStopOnError,
    kVersion,
    kHelp,
};

enum class OptionGroup { kFilterSettings, kPictures, kMediaFiles, kRunning };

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
#ifdef ROKINA_MEDIA
inline constexpr std::string_view kDescription =
    "Repairs tape dropouts (short one-line streaks of impulse noise in the luma) in a\n"
    "capture file (AVI, Matroska, MOV, MP4, MPEG, DV...: any that FFmpeg reads) or a\n"
    "YUV4MPEG2 (Y4M) stream. A file that does not start as Y4M is a media file: its\n"
    "video is repaired into OUTPUT, a file whose extension names the container (.mkv,\n"
    ".avi, .mov, .mp4, .nut), and every other stream is copied. Y4M INPUT and OUTPUT\n"
    "default to standard input and output; '-' names them too. Options take their\n"
    "value as --option N or --option=N.\n";
#else
inline constexpr std::string_view kDescription =
    "Repairs tape dropouts (short one-line streaks of impulse noise in the luma) in a\n"
    "YUV4MPEG2 (Y4M) stream. INPUT and OUTPUT default to standard input and output;\n"
    "'-' names them too. Options take their value as --option N or --option=N. This\n"
    "build reads and writes Y4M only (pipe a capture file through ffmpeg).\n";
#endif
inline constexpr std::string_view kInputFormats =
    "Y4M: 4:2:0 (any chroma siting), 4:2:2, 4:4:4, 4:1:1 (DV, C411) and mono, 8 to 16\n"
    "bits, limited or full range (XCOLORRANGE), interlace tag Ip, It, Ib, Im or I?, lines\n"
    "ending in LF. The output keeps the input's header; whatever the filter did not\n"
    "change comes out bit for bit as it went in.\n"
#ifdef ROKINA_MEDIA
    "Media files: the video as the decoder gives it in planar YUV or gray (packed YUV\n"
    "is unpacked without loss), encoded by default as FFV1 version 3 with slices and\n"
    "slice CRCs in the input's pixel format; each frame keeps its timestamp, field\n"
    "flags and colour tags, and the file its metadata and chapters.\n"
#endif
    ;
inline constexpr std::string_view kExitStatus =
#ifdef ROKINA_MEDIA
    "0 done; 1 bad, unsupported, damaged or truncated input, a read or write error,\n"
    "or memory running out (every complete frame before the problem is written); 2\n"
    "bad options, options that do not fit the stream (--show-comb-map on fields,\n"
    "--show-repairs on mono) or the media file (an encoder, pixel format or container\n"
    "that cannot take it), an output that is the input file, or frames too large for\n"
    "the memory (nothing is written); 128 + the signal's number when stopped by\n"
    "SIGHUP (129), "
#else
    "0 done; 1 bad, unsupported or truncated input, a read or write error, or memory\n"
    "running out (every complete frame before the problem is written); 2 bad options,\n"
    "options that do not fit the stream (--show-comb-map on fields, --show-repairs on\n"
    "mono), an output that is the input file, or frames too large for the memory\n"
    "(nothing is written); 128 + the signal's number when stopped by SIGHUP (129),\n"
#endif
    "SIGINT or Ctrl-C (130) or SIGTERM (143): the frames written are complete, and a\n"
    "second signal ends rokina at once.\n";
