#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

// Frames done, frames per second and, when the length is known, percent and
// time left, redrawn on one terminal line at most a few times a second.
class ProgressMeter {
public:
    ProgressMeter(std::FILE* terminal, int64_t total_frames);
    void Update(int64_t frames_done);
    void Finish(int64_t frames_done);

private:
    void Draw(int64_t frames_done);

    std::FILE* terminal_;
    int64_t total_frames_;  // -1 when unknown
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_draw_;
    bool drawn_ = false;
};
