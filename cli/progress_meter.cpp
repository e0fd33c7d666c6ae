/*
 * Draws a status line that overwrites itself, as each drawing starts with a carriage return and
 * ends without a newline. Update limits how often Draw runs, while Finish draws the final state
 * without that limit and ends the line. One flag remembers that anything was drawn at all, the
 * other that the line is still open.
 */
#include "cli/progress_meter.h"

#include <algorithm>

ProgressMeter::ProgressMeter(std::FILE* terminal, int64_t total_frames, double total_seconds)
    : terminal_(terminal), total_frames_(total_frames), total_seconds_(total_seconds),
      start_(std::chrono::steady_clock::now()), last_draw_(start_) {}

void ProgressMeter::Update(int64_t frames_done, double seconds_done) {
    // A negative position means the caller has none; the last known one is kept.
    if (seconds_done >= 0) seconds_done_ = seconds_done;
    const auto now = std::chrono::steady_clock::now();
    // The clock starts at construction, so updates within the first 250 ms draw nothing.
    if (now - last_draw_ < std::chrono::milliseconds(250)) return;
    last_draw_ = now;
    Draw(frames_done);
}

void ProgressMeter::Finish(int64_t frames_done) {
    if (!drawn_) return;
    Draw(frames_done);
    Interrupt();
}

void ProgressMeter::Interrupt() {
    if (!on_line_) return;
    std::fputc('\n', terminal_);
    on_line_ = false;
}

void ProgressMeter::Draw(int64_t frames_done) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const double fps = seconds > 0 ? static_cast<double>(frames_done) / seconds : 0;
    std::fprintf(terminal_, "\rrokina: %lld frames, %.1f fps", static_cast<long long>(frames_done), fps);
    // How much of the whole is done, and how much is left at the speed so far.
    double done = -1;
    if (total_seconds_ > 0 && seconds_done_ >= 0) {
        done = std::min(seconds_done_ / total_seconds_, 1.0);
    } else if (total_frames_ > 0) {
        done = static_cast<double>(std::min(frames_done, total_frames_)) / static_cast<double>(total_frames_);
    }
    if (done >= 0) {
        // 30 s spent at done = 0.25 gives 30 * 0.75 / 0.25 = 90 s, shown as 1:30.
        const double left = done > 0 ? seconds * (1 - done) / done : 0;
        const auto whole = static_cast<long long>(left + 0.5);
        std::fprintf(terminal_, ", %.0f%%, %lld:%02lld left", 100 * done, whole / 60, whole % 60);
    }
    // The spaces cover the tail of a slightly longer previous line.
    std::fputs("   ", terminal_);
    std::fflush(terminal_);
    drawn_ = true;
    on_line_ = true;
}
