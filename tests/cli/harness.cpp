/*
 * Runs shell scripts and the program under test for the command-line tests, and moves clips
 * between files and strings. Commands are built as script text, quoted by Quote and run through
 * bash by Shell or ShellOutput. FfmpegClip and Probe do their work in a ScratchDir of their own,
 * so both need a running gtest test.
 */
#include "harness.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

// A single quote cannot be escaped inside single quotes, so each one closes the string, adds an
// escaped quote and reopens it: it's becomes 'it'\''s'. Nesting works, since each shell strips one
// layer.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The process id and the counter keep directories apart when tests run in parallel or one test
// makes several.
ScratchDir::ScratchDir() {
    static std::atomic<int> counter{0};
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::string(ROKINA_TEST_SCRATCH) + "/" + test->test_suite_name() + "." + test->name() + "." +
            std::to_string(getpid()) + "." + std::to_string(counter++);
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    // A failed test keeps its files for inspection. The error_code overload keeps a failed removal
    // from throwing out of the destructor.
    if (!testing::Test::HasFailure()) std::filesystem::remove_all(path_, ignored);
}

// With pipefail, a failure anywhere in a pipeline shows in the result. Death by signal 9 gives
// 137, and -1 means that no shell could be started.
int Shell(const std::string& script) {
    const int status = std::system(("bash -c " + Quote("set -o pipefail; " + script)).c_str());
    if (status == -1) return -1;
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

std::string ShellOutput(const std::string& script) {
    std::string output;
    FILE* pipe = popen(("bash -c " + Quote("set -o pipefail; " + script)).c_str(), "r");
    if (pipe == nullptr) return output;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
    pclose(pipe);
    return output;
}

// The emulator stays unquoted, so it may carry arguments of its own.
std::string TreeProgram(const std::string& path) {
    const std::string emulator = ROKINA_EMULATOR;
    return (emulator.empty() ? "" : emulator + " ") + Quote(path);
}

std::string Rokina() { return TreeProgram(ROKINA_BINARY); }

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

std::string FfmpegClip(const std::string& source, const std::string& pixel_format, int frames,
                       const std::string& filters) {
    ScratchDir dir;
    const std::string out = dir.Path("clip.y4m");
    const std::string vf = filters.empty() ? "" : " -vf " + Quote(filters);
    const int status = Shell("ffmpeg -nostdin -loglevel error -y -f lavfi -i " + Quote(source) + vf +
                             " -frames:v " + std::to_string(frames) + " -pix_fmt " + pixel_format +
                             " -strict -1 -f yuv4mpegpipe " + Quote(out));
    EXPECT_EQ(status, 0) << "ffmpeg could not make a " << pixel_format << " clip";
    // The bytes are read before dir's destructor removes the file.
    return ReadFile(out);
}

std::string Probe(const std::string& path) {
    ScratchDir dir;
    const std::string report = dir.Path("probe.txt");
    Shell("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
          "stream=width,height,pix_fmt,nb_read_frames -of default=noprint_wrappers=1 " +
          Quote(path) + " > " + Quote(report));
    // Fields are matched by key, so ffprobe's order does not matter; the result reads like
    // "160x120 yuv420p 8".
    std::istringstream lines(ReadFile(report));
    std::string line, width, height, format, frames;
    while (std::getline(lines, line)) {
        const size_t equals = line.find('=');
        const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
        if (key == "width") width = value;
        if (key == "height") height = value;
        if (key == "pix_fmt") format = value;
        if (key == "nb_read_frames") frames = value;
    }
    return width + "x" + height + " " + format + " " + frames;
}
