/*
 * Decides whether a frame is filtered whole or by field, by counting comb hits with DetectComb and
 * comparing the count with a limit from the track value. JudgePicture counts in one sweep, while
 * BandedJudgement adds up the count as rows are written. Convert ties this to the conversion:
 * where the picture decides, it is converted first, then judged, then has its chroma rows swapped
 * if combed. A failed count travels as comb_hits -1, not as zero hits.
 */
#include "frame_host/field_judgement.h"

#include <algorithm>
#include <cstddef>

#include "engine/engine.h"
#include "engine/thresholds.h"
#include "host/frame_proc_info.h"
#include "host/settings.h"

namespace {

Thresholds ThresholdsOfHost(const FilterHost& host) {
    return host.own_thresholds ? host.thresholds : ThresholdsOfTracks(host.track);
}

// A comb hit at row j depends on rows j - 3 ... j + 3 alone, and rows 0 ...
// 2 and the last three hold none.
constexpr int32_t kHitReach = 3;

}  // namespace

FieldDecision JudgePicture(const FilterHost& host, const PixelYC* picture, int32_t width, int32_t height) {
    FieldDecision decision;
    if (!CheckIsOn(host.check[kCheckInterlace])) {
        decision.reason = FieldReason::kDefault;
        return decision;
    }
    // Without its scratch memory the judgement is left to the filter (comb_hits stays -1).
    return JudgePicture(picture, width, height, width, ThresholdsOfHost(host), host.track[kTrackCombCount]);
}

FieldDecision JudgePicture(const PixelYC* picture, int32_t width, int32_t height, int32_t stride,
                           const Thresholds& thresholds, int32_t comb_count_track) {
    FieldDecision decision;
    decision.reason = FieldReason::kPicture;
    FrameProcInfo info{};
    info.width = width;
    info.height = height;
    info.max_width = stride;
    info.max_height = height;
    const int32_t hits = DetectComb(&info, picture, nullptr, false, thresholds);
    // A failed count leaves by_field false and comb_hits -1, so JudgedNotCombed says no and the
    // filter's own judgement is not skipped.
    if (hits < 0) return decision;
    decision.comb_hits = hits;
    // The count has to exceed the limit: with a track value of 3 the limit is 30, so 30 hits go
    // whole and 31 go by field.
    decision.by_field = hits > ScaledTrack(comb_count_track, 10);
    return decision;
}

BandedJudgement::BandedJudgement(const FilterHost& host, const PixelYC* picture, int32_t width, int32_t height,
                                 int32_t stride)
    : picture_(picture),
      width_(width),
      height_(height),
      stride_(stride),
      on_(CheckIsOn(host.check[kCheckInterlace])),
      judged_(kHitReach) {
    if (!on_) return;
    thresholds_ = ThresholdsOfHost(host);
    comb_count_track_ = host.track[kTrackCombCount];
}

// Counts the hits of rows [judged_, end) on the rows they depend on: the
// comb measure of a picture of those rows, three more above and three more
// below, finds exactly them.
void BandedJudgement::JudgeHitRows(int32_t end) {
    // With 16 and then 32 rows written, the ends are 13 and 29: the first call measures rows 0 to
    // 15 and counts hits in 3 to 12, the second measures 10 to 31 and counts 13 to 28, so no row
    // is counted twice. Fewer than seven rows leave nothing to count.
    if (end <= judged_ || failed_) return;
    FrameProcInfo info{};
    info.width = width_;
    info.height = end - judged_ + 2 * kHitReach;
    info.max_width = stride_;
    info.max_height = info.height;
    const PixelYC* const first = picture_ + static_cast<ptrdiff_t>(judged_ - kHitReach) * stride_;
    const int32_t hits = DetectComb(&info, first, nullptr, false, thresholds_);
    judged_ = end;
    if (hits < 0) {
        // One failed band spoils the total, so later bands are skipped and Decision reports no
        // count rather than a partial one.
        failed_ = true;
        return;
    }
    hits_ += hits;
}

void BandedJudgement::RowsWritten(int32_t rows) {
    if (!on_) return;
    // The last rows that can hold hits once every row is there.
    JudgeHitRows(std::min(rows, height_) - kHitReach);
}

FieldDecision BandedJudgement::Decision() {
    FieldDecision decision;
    if (!on_) {
        decision.reason = FieldReason::kDefault;
        return decision;
    }
    // Takes up the rows the conversion did not tell of; rows already counted are passed over, so
    // asking again adds nothing.
    RowsWritten(height_);
    decision.reason = FieldReason::kPicture;
    // Without its scratch memory the judgement is left to the filter (comb_hits stays -1).
    if (failed_) return decision;
    decision.comb_hits = hits_;
    decision.by_field = hits_ > ScaledTrack(comb_count_track_, 10);
    return decision;
}

namespace {

FieldDecision Convert(const FilterHost& host, const FieldRequest& request, int chroma_shift_y, int32_t width,
                      int32_t height, PixelYC* picture, PixelYC* copy, const ConvertPicture& convert,
                      bool judge_whole) {
    // The count cannot change by_field here; it is only handed on, and stays -1 when the judgement
    // failed.
    if (request.rule == FieldRule::kWhole && judge_whole && CheckIsOn(host.check[kCheckInterlace]) &&
        !CheckIsOn(host.check[kCheckShowCombMap])) {
        BandedJudgement judgement(host, picture, width, height, width);
        convert(ChromaRows::kFrame, [&](int32_t rows) { judgement.RowsWritten(rows); });
        return {false, request.reason, judgement.Decision().comb_hits};
    }
    if (request.rule != FieldRule::kFromPicture) {
        const FieldDecision decision{request.rule == FieldRule::kByField, request.reason, -1};
        convert(ChromaRowsOf(decision), {});
        return decision;
    }
    BandedJudgement judgement(host, picture, width, height, width);
    convert(ChromaRows::kFrame, [&](int32_t rows) { judgement.RowsWritten(rows); });
    const FieldDecision decision = judgement.Decision();
    // The swap waits for the judgement, whose result decides it. The copy is swapped too, or its
    // chroma rows would no longer match the picture's.
    if (decision.by_field && FieldChromaDiffers(chroma_shift_y)) {
        SwapFieldChroma(picture, width, height);
        if (copy != nullptr) SwapFieldChroma(copy, width, height);
    }
    return decision;
}

}  // namespace

FieldDecision ConvertAndDecide(const FilterHost& host, const FieldRequest& request, int chroma_shift_y,
                               int32_t width, int32_t height, PixelYC* picture, PixelYC* copy,
                               const std::function<void(ChromaRows rows)>& convert) {
    // The converted-rows callback is dropped, so Decision measures the picture in one go after
    // conversion, and a frame asked to go whole keeps comb_hits -1.
    return Convert(host, request, chroma_shift_y, width, height, picture, copy,
                   [&](ChromaRows rows, const ConvertedRows&) { convert(rows); }, false);
}

FieldDecision ConvertAndDecide(const FilterHost& host, const FieldRequest& request, int chroma_shift_y,
                               int32_t width, int32_t height, PixelYC* picture, PixelYC* copy,
                               const ConvertPicture& convert) {
    return Convert(host, request, chroma_shift_y, width, height, picture, copy, convert, true);
}
