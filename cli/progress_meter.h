#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

// Frames done, frames per second and, when the length is known, percent and
// time left, redrawn on one terminal line at most a few times a second. The
// length is a count of frames (Y4M files), or a duration (media files, whose
// frames may come at any rate), and then each update says how far it is.
class ProgressMeter {
public:
    ProgressMeter(std::FILE* terminal, int64_t total_frames, double total_seconds = -1);
    void Update(int64_t frames_done, double seconds_done = -1);
    void Finish(int64_t frames_done);
    // Ends the line drawn so far, so that a message can stand on a line of its own.
    void Interrupt();

private:
    void Draw(int64_t frames_done);

    std::FILE* terminal_;
    int64_t total_frames_;   // -1 when unknown
    double total_seconds_;   // -1 when unknown
    double seconds_done_ = -1;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_draw_;
    bool drawn_ = false;
    bool on_line_ = false;   // the cursor stands at the end of a drawn line
};
