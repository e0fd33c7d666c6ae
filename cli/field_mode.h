#pragma once

#include <string>
#include <string_view>

#include "frame_host/field_decision.h"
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
        kWhole,        // every frame whole
        kFields,       // every frame field by field
        kEachFrame,    // Im: each frame's own tag says (a frame without one: its picture)
        kFromPicture,  // Ip, no tag, no known field order: each frame's picture says (the comb judgement)
    };
    Kind kind = Kind::kWhole;
    FieldReason reason = FieldReason::kOption;  // why, for the frames the plan decides
    std::string description;  // for the summary: "tff", "auto (the header says Ip, progressive)", ...
};

// Where the frames come from, for what --fields auto follows.
enum class StreamKind {
    kY4m,    // the header's interlace tag
    kRaw,    // nothing: whole frames
    kMedia,  // the field order the file and its decoder give (kMixed: each frame's flags)
};

// `said` is the stream's field order as its header or file gives it. A
// Y4M header's Ip says nothing (ffmpeg writes it whenever it does not know),
// a media file's progressive does. With `comb_map` every frame goes whole
// (the map judges whole frames); without `comb_judgement` ("ｲﾝﾀｰﾚｰｽ" off)
// nothing judges the pictures, and frames that nothing tags go whole.
FieldPlan PlanFields(FieldsOption option, StreamKind kind, Y4mInterlace said, bool comb_map = false,
                     bool comb_judgement = true);

// How a frame whose own tags say `frame` goes to the filter under `plan`.
FieldRequest RequestFor(const FieldPlan& plan, Y4mInterlace frame);
