#pragma once

#include <cstdint>
#include <functional>

#include "frame_host/field_decision.h"
#include "frame_host/filter_host.h"
#include "engine/thresholds.h"
#include "host/pixel_yc.h"
#include "video/fields.h"
#include "video/picture_conversion.h"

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

// The comb judgement of JudgePicture taken band by band while the picture's
// rows are being written, each band while it is still in the cache, instead
// of in one sweep of the whole picture afterwards: the same count, as the
// rows a hit depends on (three above and three below) are judged together.
class BandedJudgement {
public:
    // A picture of width x height pixels, rows `stride` apart.
    BandedJudgement(const FilterHost& host, const PixelYC* picture, int32_t width, int32_t height, int32_t stride);
    // Rows [0, rows) of the picture are final (rows grows from one call to the next).
    void RowsWritten(int32_t rows);
    // The judgement, once every row has been written (kDefault with the comb judgement off).
    FieldDecision Decision();

private:
    void JudgeHitRows(int32_t end);

    const PixelYC* picture_;
    int32_t width_;
    int32_t height_;
    int32_t stride_;
    bool on_;
    Thresholds thresholds_{};
    int32_t comb_count_track_ = 0;
    int32_t judged_;  // the hits of rows before this one are counted
    int32_t hits_ = 0;
    bool failed_ = false;
};

// Converts one frame's picture for its frame call and decides how it goes:
// as `request` says, or from the picture, which is then converted with whole
// frames' chroma rows, judged, and given its fields' own where it is
// combed. `convert` fills the picture (and the copy, when not null) with the
// chroma rows it is given, and tells `converted` (which may be empty) of the
// rows it has written as it goes, for the judgement to read them from the
// cache; the rows it does not tell of are judged once it returns. A frame
// that goes whole is judged too, for the filter to judge from the count
// (comb_hits), when the comb judgement is on and the comb map off.
using ConvertPicture = std::function<void(ChromaRows rows, const ConvertedRows& converted)>;
FieldDecision ConvertAndDecide(const FilterHost& host, const FieldRequest& request, int chroma_shift_y,
                               int32_t width, int32_t height, PixelYC* picture, PixelYC* copy,
                               const ConvertPicture& convert);
// The same with a `convert` that tells of no rows: the picture is judged
// once it is written, where it decides (a frame that goes whole is not).
FieldDecision ConvertAndDecide(const FilterHost& host, const FieldRequest& request, int chroma_shift_y,
                               int32_t width, int32_t height, PixelYC* picture, PixelYC* copy,
                               const std::function<void(ChromaRows rows)>& convert);
