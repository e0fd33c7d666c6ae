#pragma once

#include <cstdint>
#include <functional>

#include "frame_host/field_decision.h"
#include "frame_host/filter_host.h"
#include "engine/thresholds.h"
#include "host/pixel_yc.h"
#include "video/fields.h"

// The comb judgement of the filter on `picture` (width x height pixels, rows
// width apart) with the host's settings, the one the filter makes itself
// with "ｲﾝﾀｰﾚｰｽ" on: more comb hits than "ｲﾝﾀｰCnt" x 10 and the frame is
// combed. It looks at this frame alone, so that a frame's judgement is the
// same whatever the clip around it and however many threads run. With the
// comb judgement off the frame goes whole (kDefault).
FieldDecision JudgePicture(const FilterHost& host, const PixelYC* picture, int32_t width, int32_t height);

// The same judgement with the thresholds and the "ｲﾝﾀｰCnt" track value
// given, on a picture whose rows lie `stride` pixels apart; comb_hits stays
// -1 when its scratch memory could not be had.
FieldDecision JudgePicture(const PixelYC* picture, int32_t width, int32_t height, int32_t stride,
                           const Thresholds& thresholds, int32_t comb_count_track);

// Converts one frame's picture for its frame call and decides how it goes:
// as `request` says, or from the picture, which is then converted with whole
// frames' chroma rows, judged, and given its fields' own where it is
// combed. `convert` fills the picture (and the copy, when not null) with the
// chroma rows it is given.
FieldDecision ConvertAndDecide(const FilterHost& host, const FieldRequest& request, int chroma_shift_y,
                               int32_t width, int32_t height, PixelYC* picture, PixelYC* copy,
                               const std::function<void(ChromaRows rows)>& convert);
