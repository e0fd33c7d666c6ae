#include "cli/progress_meter.h"

#include <algorithm>

ProgressMeter::ProgressMeter(std::FILE* terminal, int64_t total_frames)
    : terminal_(terminal), total_frames_(total_frames), start_(std::chrono::steady_clock::now()),
      last_draw_(start_) {}

void ProgressMeter::Update(int64_t frames_done) {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_draw_ < std::chrono::milliseconds(250)) return;
    last_draw_ = now;
    Draw(frames_done);
}

void ProgressMeter::Finish(int64_t frames_done) {
    if (!drawn_) return;
    Draw(frames_done);
    std::fputc('\n', terminal_);
}

void ProgressMeter::Draw(int64_t frames_done) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const double fps = seconds > 0 ? static_cast<double>(frames_done) / seconds : 0;
    std::fprintf(terminal_, "\rrokina: %lld frames, %.1f fps", static_cast<long long>(frames_done), fps);
    if (total_frames_ > 0) {
        const double percent = 100.0 * static_cast<double>(std::min(frames_done, total_frames_)) /
                               static_cast<double>(total_frames_);
        const double left = fps > 0 ? static_cast<double>(std::max<int64_t>(total_frames_ - frames_done, 0)) / fps : 0;
        const auto whole = static_cast<long long>(left + 0.5);
        std::fprintf(terminal_, ", %.0f%%, %lld:%02lld left", percent, whole / 60, whole % 60);
    }
    std::fputs("   ", terminal_);
    std::fflush(terminal_);
    drawn_ = true;
}
