// rokina-plot: draws a damage report of rokina (--report) as a PNG picture
// with gnuplot: the share of the picture repaired against time, the worst
// stretches marked and labelled.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "report_plot/plot_script.h"

namespace {

// The view covers a whole string literal, so data() ends in a zero byte and can be passed to
// fputs. A view of just a part of the text could not.
constexpr std::string_view kUsage =
    "usage: rokina-plot [--title TEXT] REPORT PLOT.png\n"
    "Draws REPORT (a CSV or JSON Lines report of rokina --report) into PLOT.png with\n"
    "gnuplot: the share of the picture repaired against time in minutes, frame by\n"
    "frame, or second by second for captures of more than 6000 frames, with the\n"
    "three worst stretches shaded and labelled. It prints them too.\n";

int Fail(const std::string& message) {
    std::fprintf(stderr, "rokina-plot: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files;
    std::string title;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(kUsage.data(), stdout);
            return 0;
        }
        // When --title comes last, without a text, it falls through to the next branch and gets
        // the usage message with exit code 2. A single "-" is taken as a file name.
        if (argument == "--title" && i + 1 < argc) {
            title = argv[++i];
        } else if (argument.starts_with("-") && argument != "-") {
            std::fputs(kUsage.data(), stderr);
            return 2;
        } else {
            files.emplace_back(argument);
        }
    }
    if (files.size() != 2) {
        std::fputs(kUsage.data(), stderr);
        return 2;
    }
    const std::string& report = files[0];
    std::error_code error;
    // Compares the files themselves, not their spelling, so "a.csv" and "./a.csv" count as the
    // same file. The overloads with an error code do not throw, and a plot that does not exist yet
    // skips the comparison.
    if (std::filesystem::exists(files[1], error) && std::filesystem::equivalent(report, files[1], error)) {
        return Fail("the plot " + files[1] + " would overwrite the report: name another file");
    }
    std::ifstream in(report, std::ios::binary);
    if (!in) return Fail("cannot read " + report + ": " + std::strerror(errno));
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<ReportLine> lines;
    // ParseReport returns an empty string on success and otherwise the message to show.
    if (const std::string wrong = ParseReport(text, &lines); !wrong.empty()) return Fail(report + ": " + wrong);
    if (lines.empty()) return Fail(report + ": no frames in the report");

    DamagePlot plot = PlanPlot(lines);
    plot.output = files[1];
    plot.title = title.empty() ? std::filesystem::path(report).filename().string() : title;
#ifdef SIGPIPE
    // A gnuplot that is missing or dies early closes the pipe: the write then
    // fails and pclose says why, rather than the signal ending rokina-plot.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    // popen starts a shell, which usually succeeds even when gnuplot is not installed. That case
    // shows up later, in the exit status.
    std::FILE* gnuplot = popen("gnuplot", "w");
    if (gnuplot == nullptr) return Fail(std::string("cannot start gnuplot: ") + std::strerror(errno));
    const std::string script = GnuplotScript(plot);
    const bool sent = std::fwrite(script.data(), 1, script.size(), gnuplot) == script.size();
    // The pipe is closed even after a short write, because pclose waits for gnuplot to finish and
    // yields its status. The exit code sits in the second byte of that status, and a shell that
    // cannot find the command exits with 127, hence the comparison with 127 << 8, which is 32512.
    const int status = pclose(gnuplot);
    if (!sent || status != 0) {
        return Fail("gnuplot could not draw " + plot.output +
                    (status == 127 << 8 ? " (is gnuplot installed? Debian: gnuplot-nox)" : ""));
    }
    std::printf("rokina-plot: %s: %zu frames, %s\n", plot.output.c_str(), lines.size(),
                plot.per_second ? "per second" : "per frame");
    if (!plot.most_damage.empty()) std::printf("rokina-plot: %s\n", plot.most_damage.c_str());
    return 0;
}
