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

// What a stream's frames are filtered as, once --fields and the stream's
// header are known.
struct FieldPlan {
    enum class Kind {
        kWhole,      // every frame whole
        kFields,     // every frame field by field
        kEachFrame,  // Im: each frame's own tag says
    };
    Kind kind = Kind::kWhole;
    std::string description;  // for the summary: "tff", "off (auto: the header says Ip)", ...
};

// `header` is the Y4M header's interlace tag; raw input has none.
FieldPlan PlanFields(FieldsOption option, bool raw, Y4mInterlace header);

// Whether a frame whose own tags say `frame` is filtered field by field.
bool FilterAsFields(const FieldPlan& plan, Y4mInterlace frame);
