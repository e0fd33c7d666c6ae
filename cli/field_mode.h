#pragma once

#include <string>
#include <string_view>

#include "video/y4m_interlace.h"

// --fields: how the frames of a stream are handed to the filter.
enum class FieldsOption { kAuto, kTff, kBff, kOff };

// The values --fields takes, in the order the help lists them.
inline constexpr std::string_view kFieldsValues = "auto|tff|bff|off";

// "tff" -> kTff and so on; false for anything else.
bool ParseFieldsOption(std::string_view text, FieldsOption* option);

// Why a frame is filtered whole or by field, as the damage report prints it.
enum class FieldReason {
    kOption,   // --fields tff, bff or off
    kTag,      // --fields auto, and the stream's interlace tag said (the header's, or the frame's with Im)
    kDefault,  // --fields auto, and nothing said: whole frames (raw input, no tag)
};
std::string_view FieldReasonName(FieldReason reason);  // "option", "tag", "default"

// What a stream's frames are filtered as, once --fields and the stream's
// header are known.
struct FieldPlan {
    enum class Kind {
        kWhole,      // every frame whole
        kFields,     // every frame field by field
        kEachFrame,  // Im: each frame's own tag says
    };
    Kind kind = Kind::kWhole;
    FieldReason reason = FieldReason::kOption;
    std::string description;  // for the summary: "tff", "off (auto: the header says Ip)", ...
};

// Where the frames come from, for what --fields auto follows.
enum class StreamKind {
    kY4m,    // the header's interlace tag
    kRaw,    // nothing: whole frames
    kMedia,  // the field order the file and its decoder give (kMixed: each frame's flags)
};

// `said` is the stream's field order as its header or file gives it.
FieldPlan PlanFields(FieldsOption option, StreamKind kind, Y4mInterlace said);

// Whether a frame whose own tags say `frame` is filtered field by field.
bool FilterAsFields(const FieldPlan& plan, Y4mInterlace frame);
