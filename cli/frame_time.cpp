/*
 * Gives each written frame its time for the report and damage timeline.
 */
#include "cli/frame_time.h"

#include <limits>

double FrameTime(int64_t frame, double source_seconds, const FrameRate& rate) {
    if (source_seconds >= 0) return source_seconds;
    if (rate.numerator <= 0 || rate.denominator <= 0) return std::numeric_limits<double>::quiet_NaN();
    // Frame 30 at 30000/1001 gives 30 * 1001 / 30000 = 1.001 seconds.
    return static_cast<double>(frame) * static_cast<double>(rate.denominator) /
           static_cast<double>(rate.numerator);
}
