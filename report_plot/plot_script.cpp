/*
 * Turns the parsed lines of a damage report into a DamagePlot, and that plan into the text of a
 * gnuplot script. PlanPlot decides the unit of the x axis, the resolution and the marked
 * stretches; GnuplotScript only formats what it finds in the plan. PlanPlot leaves title and
 * output empty, so the caller fills them in between the two calls. Both functions divide seconds
 * by 60 when the plot is timed, which keeps the curve, x_end and the shaded stretches on one axis.
 */
#include "report_plot/plot_script.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

std::string Real(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// A gnuplot string in single quotes, where a quote is doubled.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        // A line end would split the gnuplot command that holds the string, so it is dropped.
        if (c == '\n') continue;
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    }
    return quoted + "'";
}

}  // namespace

DamagePlot PlanPlot(const std::vector<ReportLine>& lines, size_t most) {
    DamagePlot plot;
    DamageTimeline timeline;
    for (const ReportLine& line : lines) {
        timeline.Add(line.frame, line.seconds, line.repaired.samples, line.repaired_percent);
    }
    plot.timed = timeline.Timed();
    // 6000 lines are still drawn one by one; 6001 switch to bins.
    plot.per_second = lines.size() > kMostFramesDrawnEach;
    const double scale = plot.timed ? 1.0 / 60 : 1.0;  // seconds to minutes
    if (plot.per_second) {
        for (const DamageBin& bin : timeline.Bins()) {
            // A timed bin's index is its second, so bin 90 lands at 1.5 minutes.
            plot.x.push_back(static_cast<double>(plot.timed ? bin.index : bin.first_frame) * scale);
            plot.percent.push_back(bin.Percent());
        }
    } else {
        for (const ReportLine& line : lines) {
            plot.x.push_back(plot.timed ? line.seconds * scale : static_cast<double>(line.frame));
            plot.percent.push_back(line.repaired_percent);
        }
    }
    // With no lines x_end stays 0, and GnuplotScript raises it to 1e-9 so that the x range is not
    // empty.
    if (!timeline.Bins().empty()) {
        const DamageBin& last = timeline.Bins().back();
        // The axis ends where the last bin ends, not where it begins: index 119 gives 120 / 60 = 2
        // minutes.
        plot.x_end = plot.timed ? static_cast<double>(last.index + 1) * scale
                                : static_cast<double>(last.first_frame + last.frames);
    }
    plot.worst = timeline.WorstStretches(most);
    plot.most_damage = MostDamage(timeline, most);
    return plot;
}

std::string GnuplotScript(const DamagePlot& plot) {
    std::string script =
        "set encoding utf8\n"
        "set terminal pngcairo size 1600,600 font 'DejaVu Sans,12' noenhanced\n"
        "set output " + Quoted(plot.output) + "\n"
        "set title " + Quoted(plot.title) + "\n"
        "set xlabel " + Quoted(plot.timed ? "time (minutes)" : "frame") + "\n"
        "set ylabel " + Quoted(std::string("luma repaired, % of the picture") +
                               (plot.per_second ? (plot.timed ? " (mean of each second)" : " (mean of 25 frames)")
                                                : "")) + "\n"
        "set key off\n"
        "set grid ytics lc rgb '#dddddd'\n"
        "set border 3\nset tics nomirror\n"
        "set xrange [0:" + Real(std::max(plot.x_end, 1e-9)) + "]\n"
        "set yrange [0:*]\n"
        "set offsets 0, 0, graph 0.25, 0\n";
    // The stretches shaded at least a few pixels wide, their labels staggered.
    const double least_width = plot.x_end / 300;
    for (size_t i = 0; i < plot.worst.size(); ++i) {
        const DamageStretch& stretch = plot.worst[i];
        const double scale = plot.timed ? 1.0 / 60 : 1.0;
        double begin = static_cast<double>(plot.timed ? stretch.first_bin : stretch.first_frame) * scale;
        // last_bin and last_frame are inclusive, hence the + 1: bins 120 to 122 span 2 to 2.05
        // minutes.
        double end = plot.timed ? static_cast<double>(stretch.last_bin + 1) * scale
                                : static_cast<double>(stretch.last_frame + 1);
        // On a 60-minute axis the least width is 0.2 minutes, so a stretch of one second is
        // widened to 12 around its own middle. The label keeps the true times, as it is made from
        // the stretch.
        if (end - begin < least_width) {
            const double middle = (begin + end) / 2;
            begin = middle - least_width / 2;
            end = middle + least_width / 2;
        }
        const std::string number = std::to_string(i + 1);
        const std::string label = number + ": " + StretchName(stretch, plot.timed) + " (" +
                                  PercentText(stretch.percent) + " %)";
        script += "set object " + number + " rect from " + Real(begin) + ", graph 0 to " + Real(end) +
                  ", graph 1 behind fillcolor rgb '#d62728' fillstyle solid 0.22 noborder\n";
        // Each label sits 0.07 of the graph's height below the one before: 0.96, 0.89, 0.82.
        script += "set label " + number + " " + Quoted(label) + " at " + Real((begin + end) / 2) + ", graph " +
                  Real(0.96 - 0.07 * static_cast<double>(i)) + " center front textcolor rgb '#a01010'\n";
    }
    // A named data block, because the plot command reads the points twice: for the filled area,
    // then for the line on top.
    script += "$damage << EOD\n";
    for (size_t i = 0; i < plot.x.size(); ++i) script += Real(plot.x[i]) + " " + Real(plot.percent[i]) + "\n";
    script += "EOD\n";
    script += "plot $damage using 1:2 with filledcurves y1=0 fillcolor rgb '#9ab8d8', "
              "$damage using 1:2 with lines linecolor rgb '#1f4e79' linewidth 1\n";
    return script;
}
