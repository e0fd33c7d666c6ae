#pragma once

#include <string>

// Running rokina and ffmpeg as real processes, in a scratch folder per test.

// A fresh empty folder under the build tree; removed again by the destructor.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string Path(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Runs `script` with bash; returns its exit status (128 + signal if killed).
int Shell(const std::string& script);

// The rokina program under test, quoted for the shell; in a cross-built tree
// behind the emulator that runs the tree's programs.
std::string Rokina();
// A program of the tree, as a shell word list: under the tree's emulator when it is cross-built.
std::string TreeProgram(const std::string& path);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

// A Y4M clip from one of ffmpeg's test sources, e.g.
// FfmpegClip("testsrc=size=64x48:rate=25", "yuv420p", 5).
std::string FfmpegClip(const std::string& source, const std::string& pixel_format, int frames,
                       const std::string& filters = "");

// What ffprobe reads from a Y4M file: "WIDTHxHEIGHT PIX_FMT FRAMES".
std::string Probe(const std::string& path);

// Runs `script` with bash and returns what it wrote to standard output.
std::string ShellOutput(const std::string& script);

// `text` quoted for the shell.
std::string Quote(const std::string& text);
