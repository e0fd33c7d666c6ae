#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The damage of a run over time, by second (by kFramesPerBin frames where
// the frames have no time), and its worst stretches: for the summary and
// the plot of a report.

inline constexpr int64_t kFramesPerBin = 25;

struct DamageBin {
    int64_t index = 0;  // the second (or the frame / kFramesPerBin) it covers
    int64_t first_frame = 0;
    int64_t frames = 0;
    int64_t repaired = 0;         // luma samples
    double percent_sum = 0;       // of its frames' repaired percents
    double Percent() const { return frames > 0 ? percent_sum / static_cast<double>(frames) : 0; }
};

// A run of bins where the damage stands out.
struct DamageStretch {
    int64_t first_bin = 0;  // DamageBin::index of its first and last bins
    int64_t last_bin = 0;
    int64_t first_frame = 0;
    int64_t last_frame = 0;
    int64_t repaired = 0;
    double percent = 0;  // of the picture repaired over its frames
};

class DamageTimeline {
public:
    // Frames come in order; `seconds` is NaN when unknown.
    void Add(int64_t frame, double seconds, int64_t repaired, double repaired_percent);

    bool Timed() const { return timed_; }
    const std::vector<DamageBin>& Bins() const { return bins_; }

    // The stretches with the most samples repaired, most first. A bin
    // belongs to a stretch when its share is at least a quarter of the
    // worst bin's and twice the median's (so that damage all along is not
    // one stretch of everything; the worst bin is always one); stretches
    // at most kStretchGap bins apart are one.
    std::vector<DamageStretch> WorstStretches(size_t most) const;

private:
    std::vector<DamageBin> bins_;
    bool timed_ = false;
    bool any_ = false;
};

inline constexpr int64_t kStretchGap = 3;

// "00:41:12–00:41:30" (hours, minutes, seconds; from the start of its first
// second to the end of its last), or "frames 1200–1449" without times.
std::string StretchName(const DamageStretch& stretch, bool timed);

// "0.9", "0.012": a share in percent as the summary and the plot print it.
std::string PercentText(double percent);

// "most damage: 00:41:12–00:41:30 (0.9 % of the picture repaired), 00:03:01–00:03:04 (0.12 %)";
// empty when nothing was repaired.
std::string MostDamage(const DamageTimeline& timeline, size_t most = 3);
