/*
 * Decides how the frames of a stream go to the filter: whole, field by field, or as their pictures
 * are judged. PlanFields runs on what is known of the stream as a whole and settles a plan with
 * its reason and summary text; RequestFor then turns that plan into the request for one frame.
 * Only a kEachFrame plan looks at the frame's own tag, the other kinds answer alike for every
 * frame. Nothing is kept between calls, so the plan is all that links the two steps.
 */
#include "cli/field_mode.h"

// The match is exact and case-sensitive, so "TFF" or an empty text is refused. On false, *option
// keeps the value it had.
bool ParseFieldsOption(std::string_view text, FieldsOption* option) {
    static constexpr std::pair<std::string_view, FieldsOption> kValues[] = {
        {"auto", FieldsOption::kAuto}, {"tff", FieldsOption::kTff}, {"bff", FieldsOption::kBff}, {"off", FieldsOption::kOff}};
    for (const auto& [name, value] : kValues) {
        if (text == name) {
            *option = value;
            return true;
        }
    }
    return false;
}

namespace {

// What a media file's field order is called in the summary.
const char* FieldOrderName(Y4mInterlace order) {
    switch (order) {
        case Y4mInterlace::kProgressive:
            return "progressive";
        case Y4mInterlace::kTopFirst:
            return "top field first";
        case Y4mInterlace::kBottomFirst:
            return "bottom field first";
        case Y4mInterlace::kMixed:
            // Reads on from "the file says", as do the other names here, so each must fit as the
            // end of that sentence.
            return "no field order, its frames' flags do";
        case Y4mInterlace::kUnknown:
            break;
    }
    return "no field order";
}

}  // namespace

// The order of the checks is the precedence: an explicit option wins over everything, then raw
// input, then the comb map, then the header, and last the comb judgement.
FieldPlan PlanFields(FieldsOption option, StreamKind kind, Y4mInterlace header, bool comb_map, bool comb_judgement) {
    switch (option) {
        case FieldsOption::kTff:
            return {FieldPlan::Kind::kFields, FieldReason::kOption, "tff"};
        case FieldsOption::kBff:
            return {FieldPlan::Kind::kFields, FieldReason::kOption, "bff"};
        case FieldsOption::kOff:
            return {FieldPlan::Kind::kWhole, FieldReason::kOption, "off"};
        case FieldsOption::kAuto:
            break;
    }
    if (kind == StreamKind::kRaw) return {FieldPlan::Kind::kWhole, FieldReason::kDefault, "off (auto: raw input)"};
    if (comb_map) {
        return {FieldPlan::Kind::kWhole, FieldReason::kOption, "off (auto: the comb map judges whole frames)"};
    }
    const bool media = kind == StreamKind::kMedia;
    const std::string said = media                              ? std::string("the file says ") + FieldOrderName(header)
                             : header == Y4mInterlace::kUnknown ? std::string("no interlace tag in the header")
                                                                : std::string("the header says ") + InterlaceName(header);
    switch (header) {
        case Y4mInterlace::kTopFirst:
            return {FieldPlan::Kind::kFields, FieldReason::kTag, "tff (auto: " + said + ")"};
        case Y4mInterlace::kBottomFirst:
            return {FieldPlan::Kind::kFields, FieldReason::kTag, "bff (auto: " + said + ")"};
        case Y4mInterlace::kMixed:
            return {FieldPlan::Kind::kEachFrame, FieldReason::kTag,
                    (media ? "each frame's own flags (auto: " : "each frame's own tag (auto: ") + said + ")"};
        // A Y4M header with this order leaves the switch and ends like an untagged one:
        // kFromPicture, or kWhole when the comb judgement is off.
        case Y4mInterlace::kProgressive:
            if (media) return {FieldPlan::Kind::kWhole, FieldReason::kTag, "off (auto: " + said + ")"};
            break;
        case Y4mInterlace::kUnknown:
            break;
    }
    if (!comb_judgement) {
        return {FieldPlan::Kind::kWhole, FieldReason::kDefault, "off (auto: " + said + ", and the comb judgement is off)"};
    }
    return {FieldPlan::Kind::kFromPicture, FieldReason::kPicture, "auto (" + said + ")"};
}

FieldRequest RequestFor(const FieldPlan& plan, Y4mInterlace frame) {
    switch (plan.kind) {
        case FieldPlan::Kind::kWhole:
            return {FieldRule::kWhole, plan.reason};
        case FieldPlan::Kind::kFields:
            // Top and bottom field first give the same request; which of them it was stays only in
            // the plan's description.
            return {FieldRule::kByField, plan.reason};
        case FieldPlan::Kind::kFromPicture:
            return {FieldRule::kFromPicture, FieldReason::kPicture};
        case FieldPlan::Kind::kEachFrame:
            break;
    }
    // Reached for kEachFrame alone. The reason comes from the frame here, not from the plan, so
    // one stream can yield both kTag and kPicture.
    switch (frame) {
        case Y4mInterlace::kTopFirst:
        case Y4mInterlace::kBottomFirst:
            return {FieldRule::kByField, FieldReason::kTag};
        case Y4mInterlace::kProgressive:
            return {FieldRule::kWhole, FieldReason::kTag};
        case Y4mInterlace::kMixed:
        case Y4mInterlace::kUnknown:
            break;
    }
    return {FieldRule::kFromPicture, FieldReason::kPicture};
}
