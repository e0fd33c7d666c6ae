/*
 * Gathers repair counts in bins, one per second or per kFramesPerBin frames, and names the
 * stretches with the most damage. Add extends only the last bin, so frames must come in order.
 * WorstStretches picks the bins above a level, joins near ones and ranks the result, which
 * MostDamage puts into one line of text.
 */
#include "cli/damage_timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

void DamageTimeline::Add(int64_t frame, double seconds, int64_t repaired, double repaired_percent) {
    // The first frame decides for the whole run whether bins are seconds or groups of frames.
    if (!any_) timed_ = !std::isnan(seconds);
    any_ = true;
    const int64_t index = timed_ && !std::isnan(seconds) ? static_cast<int64_t>(std::floor(seconds))
                                                         : frame / kFramesPerBin;
    // Times that go back (a damaged container) count in the second at hand.
    if (bins_.empty() || index > bins_.back().index) bins_.push_back({index, frame, 0, 0, 0});
    DamageBin& bin = bins_.back();
    ++bin.frames;
    bin.repaired += repaired;
    bin.percent_sum += repaired_percent;
}

std::vector<DamageStretch> DamageTimeline::WorstStretches(size_t most) const {
    std::vector<double> percents;
    for (const DamageBin& bin : bins_) percents.push_back(bin.Percent());
    if (percents.empty()) return {};
    const double worst = *std::max_element(percents.begin(), percents.end());
    if (worst <= 0) return {};
    // A copy, because nth_element reorders it while `percents` must stay in step with `bins_`. The
    // median helps to set the level: worst 8 and median 0.5 give max(2, 1) = 2; worst 8 and median
    // 5 give 10, lowered to 8 so that the worst bin still counts.
    std::vector<double> sorted = percents;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<ptrdiff_t>(sorted.size() / 2), sorted.end());
    // The worst bin always stands out, even when the damage is even all along.
    const double level = std::min(worst, std::max(worst / 4, 2 * sorted[sorted.size() / 2]));

    std::vector<DamageStretch> stretches;
    double frames_in_stretch = 0;
    // Turns the sum in the last stretch into a mean per frame. It must run before a new stretch is
    // added and once after the loop.
    auto finish = [&] {
        if (frames_in_stretch > 0) stretches.back().percent /= frames_in_stretch;
        frames_in_stretch = 0;
    };
    for (size_t i = 0; i < bins_.size(); ++i) {
        const DamageBin& bin = bins_[i];
        if (percents[i] < level || percents[i] <= 0) continue;
        const bool joins = !stretches.empty() && bin.index - stretches.back().last_bin <= kStretchGap;
        if (joins) {
            // The quieter bins between belong to it too.
            for (size_t j = i; j-- > 0 && bins_[j].index > stretches.back().last_bin;) {
                // Bins below the level add their repairs and also their frames, so they lower the
                // stretch's mean.
                stretches.back().repaired += bins_[j].repaired;
                stretches.back().percent += bins_[j].percent_sum;
                frames_in_stretch += static_cast<double>(bins_[j].frames);
            }
        } else {
            finish();
            stretches.push_back({bin.index, bin.index, bin.first_frame, bin.first_frame, 0, 0});
        }
        DamageStretch& stretch = stretches.back();
        stretch.last_bin = bin.index;
        // Takes the bin's frames as consecutive: first frame 50 with 25 frames ends at 74.
        stretch.last_frame = bin.first_frame + bin.frames - 1;
        stretch.repaired += bin.repaired;
        stretch.percent += bin.percent_sum;  // a sum until finished
        frames_in_stretch += static_cast<double>(bin.frames);
    }
    finish();
    // Ranked by repaired samples, not by percent, so a long mild stretch can come before a short
    // heavy one. Equal ones stay in time order.
    std::stable_sort(stretches.begin(), stretches.end(),
                     [](const DamageStretch& a, const DamageStretch& b) { return a.repaired > b.repaired; });
    if (stretches.size() > most) stretches.resize(most);
    return stretches;
}

namespace {

// Hours, minutes and seconds: 3725 gives 01:02:05.
std::string Clock(int64_t seconds) {
    seconds = std::max<int64_t>(seconds, 0);
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

}  // namespace

std::string PercentText(double percent) {
    char text[32];
    // Two significant digits keep small shares visible: 12.34 gives 12 and 0.0456 gives 0.046.
    std::snprintf(text, sizeof text, "%.2g", percent);
    return text;
}

std::string StretchName(const DamageStretch& stretch, bool timed) {
    if (!timed) return "frames " + std::to_string(stretch.first_frame) + "–" + std::to_string(stretch.last_frame);
    // The end is that of the last second, hence the 1: bins 60 to 64 give 00:01:00–00:01:05.
    return Clock(stretch.first_bin) + "–" + Clock(stretch.last_bin + 1);
}

std::string MostDamage(const DamageTimeline& timeline, size_t most) {
    std::string line;
    // Without damage there are no stretches, and the text stays empty.
    for (const DamageStretch& stretch : timeline.WorstStretches(most)) {
        const bool first = line.empty();
        line += first ? "most damage: " : ", ";
        line += StretchName(stretch, timeline.Timed()) + " (" + PercentText(stretch.percent) +
                (first ? " % of the picture repaired)" : " %)");
    }
    return line;
}
