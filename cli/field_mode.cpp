#include "cli/field_mode.h"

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

std::string_view FieldReasonName(FieldReason reason) {
    switch (reason) {
        case FieldReason::kOption:
            return "option";
        case FieldReason::kTag:
            return "tag";
        case FieldReason::kDefault:
            break;
    }
    return "default";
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
            return "no field order, its frames' flags do";
        case Y4mInterlace::kUnknown:
            break;
    }
    return "no field order";
}

}  // namespace

FieldPlan PlanFields(FieldsOption option, StreamKind kind, Y4mInterlace header) {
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
    const bool media = kind == StreamKind::kMedia;
    const std::string said = media ? std::string(" (auto: the file says ") + FieldOrderName(header) + ")"
                                   : std::string(" (auto: the header says ") + InterlaceName(header) + ")";
    switch (header) {
        case Y4mInterlace::kTopFirst:
            return {FieldPlan::Kind::kFields, FieldReason::kTag, "tff" + said};
        case Y4mInterlace::kBottomFirst:
            return {FieldPlan::Kind::kFields, FieldReason::kTag, "bff" + said};
        case Y4mInterlace::kMixed:
            return {FieldPlan::Kind::kEachFrame, FieldReason::kTag,
                    (media ? "each frame's own flags" : "each frame's own tag") + said};
        case Y4mInterlace::kProgressive:
            return {FieldPlan::Kind::kWhole, FieldReason::kTag, "off" + said};
        case Y4mInterlace::kUnknown:
            break;
    }
    return {FieldPlan::Kind::kWhole, FieldReason::kDefault,
            media ? "off" + said : "off (auto: no interlace tag in the header)"};
}

bool FilterAsFields(const FieldPlan& plan, Y4mInterlace frame) {
    switch (plan.kind) {
        case FieldPlan::Kind::kWhole:
            return false;
        case FieldPlan::Kind::kFields:
            return true;
        case FieldPlan::Kind::kEachFrame:
            break;
    }
    return frame == Y4mInterlace::kTopFirst || frame == Y4mInterlace::kBottomFirst;
}
