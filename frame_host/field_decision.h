#pragma once

#include <cstdint>
#include <string_view>

#include "video/fields.h"

// Whether a frame goes to the filter whole or by field, and why: the record
// a host keeps for each frame, for its summary, its reports and its frame
// properties.

// What the host's option or the stream's tags say of a frame.
enum class FieldRule {
    kWhole,
    kByField,
    kFromPicture,  // nothing says: the comb judgement of the frame's picture decides
};

// Why a frame went as it did.
enum class FieldReason {
    kOption,   // the host's option: --fields tff, bff or off (fields='tff', ...), or the comb map,
               // which shows whole frames
    kTag,      // the stream's field order (a Y4M header's It or Ib), or the frame's own (its tag
               // in an Im stream, _FieldBased 1 or 2)
    kPicture,  // nothing says, and the comb judgement of its picture decided
    kDefault,  // nothing says, and nothing judges the picture (raw input, or the comb
               // judgement "ｲﾝﾀｰﾚｰｽ" off): whole
};

struct FieldDecision {
    bool by_field = false;
    FieldReason reason = FieldReason::kOption;
    // The comb judgement's count when the host took it: the picture decided,
    // or the frame goes whole anyway and the filter judges it (from this
    // count); else -1.
    int32_t comb_hits = -1;
};

// What the option or the tags asked for, and why.
struct FieldRequest {
    FieldRule rule = FieldRule::kWhole;
    FieldReason reason = FieldReason::kOption;
};

// "option", "tag", "picture", "default": the reason's name in reports.
std::string_view FieldReasonName(FieldReason reason);

// The chroma rows of a picture that went as `decision` says.
constexpr ChromaRows ChromaRowsOf(const FieldDecision& decision) {
    return decision.by_field ? ChromaRows::kFields : ChromaRows::kFrame;
}

// The comb hits a whole frame's call may judge from (FrameChoices), or -1.
constexpr int32_t CombHitsOf(const FieldDecision& decision) { return decision.by_field ? -1 : decision.comb_hits; }

// Whether the filter may skip its own comb judgement of the frame: the
// picture has been judged not combed already, with the same settings.
constexpr bool JudgedNotCombed(const FieldDecision& decision) {
    return decision.reason == FieldReason::kPicture && !decision.by_field && decision.comb_hits >= 0;
}
