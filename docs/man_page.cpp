// rokina_man_page OUTPUT DATE: writes rokina's manual page, rokina.1, from
// the option table that --help lists, dated DATE (YYYY-MM-DD).

#include <cstdio>
#include <string>
#include <string_view>

#include "cli/option_table.h"
#include "docs/write_file.h"

namespace {

// Text as roff reads it literally: backslashes and minus signs escaped, and
// no line taken for a request.
std::string Roff(std::string_view text) {
    std::string out;
    bool line_start = true;
    for (const char c : text) {
        if (line_start && (c == '.' || c == '\'')) out += "\\&";
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            out += c;
        }
        line_start = c == '\n';
    }
    return out;
}

std::string Bold(std::string_view text) { return "\\fB" + Roff(text) + "\\fR"; }

// ".TP" and the tag: the flag and its alias in bold, the value's name in italics.
std::string OptionTag(const CommandLineOption& option) {
    std::string tag = ".TP\n" + Bold(option.flag);
    if (!option.alias.empty()) tag += ", " + Bold(option.alias);
    if (!option.value_name.empty()) tag += " \\fI" + Roff(option.value_name) + "\\fR";
    return tag + "\n";
}

std::string ManPage(std::string_view date) {
    std::string page = ".TH ROKINA 1 \"" + std::string(date) + "\" \"rokina " ROKINA_VERSION "\" \"User Commands\"\n";
    page += ".nh\n.ad l\n";
    page += ".SH NAME\nrokina \\- repairs tape dropouts in YUV4MPEG2 video streams\n";
    page += ".SH SYNOPSIS\n.B rokina\n[\\fIoptions\\fR] [\\fIINPUT\\fR [\\fIOUTPUT\\fR]]\n";
    page += ".SH DESCRIPTION\n" + Roff(kDescription);
    page += ".SH OPTIONS\n";
    const CommandLineOption* previous = nullptr;
    for (const CommandLineOption& option : CommandLineOptions()) {
        if (previous == nullptr || previous->group != option.group) {
            page += ".SS " + Roff(GroupHeading(option.group)) + "\n";
        }
        page += OptionTag(option) + Roff(option.summary) + "\n";
        if (!option.meaning.empty()) page += ".br\n" + Roff(option.meaning) + "\n";
        previous = &option;
    }
    page += ".SH INPUT AND OUTPUT\n" + Roff(kInputFormats);
    page += ".SH EXIT STATUS\n" + Roff(kExitStatus);
    page += ".SH EXAMPLES\n"
            ".nf\n"
            "ffmpeg \\-i in.mkv \\-f yuv4mpegpipe \\- | rokina | ffmpeg \\-f yuv4mpegpipe \\-i \\- out.mkv\n"
            "rokina \\-\\-threshold 20 \\-\\-min\\-run 4 noisy.y4m repaired.y4m\n"
            ".fi\n";
    page += ".SH SEE ALSO\n.BR ffmpeg (1)\n";
    return page;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT DATE\n", argv[0]);
        return 2;
    }
    const std::string page = ManPage(argv[2]);
    if (!WriteFile(argv[1], page)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
