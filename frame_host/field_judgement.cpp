#include "frame_host/field_judgement.h"

#include "engine/engine.h"
#include "engine/thresholds.h"
#include "host/frame_proc_info.h"
#include "host/settings.h"

FieldDecision JudgePicture(const FilterHost& host, const PixelYC* picture, int32_t width, int32_t height) {
    FieldDecision decision;
    if (!CheckIsOn(host.check[kCheckInterlace])) {
        decision.reason = FieldReason::kDefault;
        return decision;
    }
    const Thresholds thresholds = host.own_thresholds ? host.thresholds : ThresholdsOfTracks(host.track);
    // Without its scratch memory the judgement is left to the filter (comb_hits stays -1).
    return JudgePicture(picture, width, height, width, thresholds, host.track[kTrackCombCount]);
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
    if (hits < 0) return decision;
    decision.comb_hits = hits;
    decision.by_field = hits > ScaledTrack(comb_count_track, 10);
    return decision;
}

FieldDecision ConvertAndDecide(const FilterHost& host, const FieldRequest& request, int chroma_shift_y,
                               int32_t width, int32_t height, PixelYC* picture, PixelYC* copy,
                               const std::function<void(ChromaRows rows)>& convert) {
    if (request.rule != FieldRule::kFromPicture) {
        const FieldDecision decision{request.rule == FieldRule::kByField, request.reason, -1};
        convert(ChromaRowsOf(decision));
        return decision;
    }
    convert(ChromaRows::kFrame);
    const FieldDecision decision = JudgePicture(host, picture, width, height);
    if (decision.by_field && FieldChromaDiffers(chroma_shift_y)) {
        SwapFieldChroma(picture, width, height);
        if (copy != nullptr) SwapFieldChroma(copy, width, height);
    }
    return decision;
}
