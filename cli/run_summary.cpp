/*
 * Builds the closing line of a run by appending clauses to one string, from the counts in RunFacts
 * and the field decision in FieldPlan. Frames, time, repairs and the plan's description are put in
 * unconditionally; rates, verdicts on frames, decoding errors and streams depend on the counts or
 * on the plan's kind.
 */
#include "cli/run_summary.h"

#include <cstdio>

namespace {

// The format must take exactly one double; snprintf cuts longer text to the buffer.
std::string Printed(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

std::string RunSummary(const RunFacts& facts, const FieldPlan& plan) {
    std::string summary = std::to_string(facts.frames) + (facts.frames == 1 ? " frame" : " frames") + " in " +
                          Printed("%.2f", facts.seconds) + " s";
    if (facts.seconds > 0) summary += " (" + Printed("%.1f", static_cast<double>(facts.frames) / facts.seconds) + " frames/s)";
    summary += "; " + std::to_string(facts.repaired) + " luma samples repaired";
    // Multiplied as doubles, so a long run of large frames cannot overflow an integer. 200 frames
    // of 414720 samples make 82944000, and 1234 repaired samples then print as 0.00149 %.
    const double samples = static_cast<double>(facts.frames) * static_cast<double>(facts.frame_pixels);
    if (samples > 0) {
        summary += " (" + Printed("%.3g", 100.0 * static_cast<double>(facts.repaired) / samples) + " % of the picture)";
    }
    summary += "; fields: " + plan.description;
    if (plan.kind == FieldPlan::Kind::kFromPicture) {
        summary += ": " + std::to_string(facts.frames_judged_combed) + " of " + std::to_string(facts.frames_judged) +
                   (facts.frames_judged == 1 ? " frame" : " frames") + " combed";
        if (facts.frames_judged_combed == 0) {
            summary += ", all repaired whole";
        } else {
            summary += facts.frames_judged_combed < facts.frames_judged ? ", repaired by field, the others whole"
                                                                       : ", repaired by field";
        }
    }
    if (plan.kind == FieldPlan::Kind::kEachFrame) {
        // Frames filtered by field are part of the total, so the difference is the number filtered
        // whole.
        summary += ", " + std::to_string(facts.frames_as_fields) + " frames by field and " +
                   std::to_string(facts.frames - facts.frames_as_fields) + " whole";
        if (facts.frames_judged > 0) {
            summary += " (" + std::to_string(facts.frames_judged) + " without a tag of their own judged from the picture, " +
                       std::to_string(facts.frames_judged_combed) + " of them combed)";
        }
    }
    if (facts.decoding_errors > 0) {
        summary += "; " + std::to_string(facts.decoding_errors) +
                   (facts.decoding_errors == 1 ? " decoding error" : " decoding errors") + " in the input";
    }
    if (!facts.streams.empty()) summary += "; video: " + facts.streams;
    return summary;
}
