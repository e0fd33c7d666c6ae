#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cli/damage_report.h"
#include "cli/damage_timeline.h"

// What rokina-plot draws from a damage report: the share repaired against
// time, frame by frame for a short capture and second by second for a long
// one, with the worst stretches shaded and labelled.

// Captures up to this many frames are drawn frame by frame.
inline constexpr size_t kMostFramesDrawnEach = 6000;

struct DamagePlot {
    std::string title;
    std::string output;  // the PNG file
    bool timed = true;   // x is minutes; else frame numbers
    bool per_second = false;
    std::vector<double> x;
    std::vector<double> percent;
    std::vector<DamageStretch> worst;  // most first
    std::string most_damage;           // the summary's words for them
    double x_end = 0;                  // the right end of the time axis
};

// The plot of a report's lines; `most` worst stretches marked.
DamagePlot PlanPlot(const std::vector<ReportLine>& lines, size_t most = 3);

// The gnuplot script that draws `plot` into plot.output.
std::string GnuplotScript(const DamagePlot& plot);
