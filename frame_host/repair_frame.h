#pragma once

#include <cstdint>
#include <functional>

#include "frame_host/filter_host.h"
#include "frame_host/frame_pictures.h"
#include "frame_host/neighbours.h"
#include "host/pixel_yc.h"
#include "video/changed_chunks.h"
#include "video/luma_repairs.h"

// What the host chooses around one frame call.
struct FrameChoices {
    bool fields = false;             // filter the frame's two fields, each as a picture of its own
    bool judged_not_combed = false;  // whole, and its picture judged not combed with the filter's own
                                     // settings (JudgePicture): the filter need not judge it again
    int32_t comb_hits = -1;          // whole: the comb hits of its picture counted with the filter's own
                                     // settings (FieldDecision), which the linked engine judges from
    bool keep_footroom = true;       // write back the input luma where the filter only lifted it to black
    bool lifts_are_repairs = false;  // count and paint such lifts as repairs
    bool paint_repairs = false;      // the tuning view: repaired pixels painted through their chroma
    int chroma_shift_x = 0;          // the pixels sharing one chroma sample of the stream, for the paint
    int chroma_shift_y = 0;          // and for the chroma rows of a field (video/fields.h)
    bool motion = false;             // hand the filter neighbour pictures moved onto this one (needs scratch)
    MotionSettings motion_settings;
    // The host's `rows_done` reads the result only in the chunks it names
    // (taking pictures.current for the rest): the linked engine then writes
    // no more of its result than those, and the rest of it holds anything
    // (but with paint_repairs, which paints by whole bands).
    bool changed_chunks_read = false;
};

struct FrameResult {
    PixelYC* picture = nullptr;  // `edit` or `temp`; null when the filter failed (see changed_chunks_read)
    RepairCounts repaired;       // luma samples and streaks repaired
    int64_t settled_pixels = 0;  // pixels of the result compared with the input to settle it
};

// Rows [row_begin, row_end) of the result are final: a host that converts
// the result into its own format does it band by band, while the rows are
// still in the cache. row_begin is a multiple of kRepairBandRows. Without
// `changed` (null) the band holds exactly the frame's unfiltered picture,
// and a host that only writes back changes may pass it over; with it, only
// the chunks it names (in rows of the whole picture) may differ.
using RepairedRows = std::function<void(int32_t row_begin, int32_t row_end, const PixelYC* picture,
                                        const ChangedChunks* changed)>;
inline constexpr int32_t kRepairBandRows = 16;  // a multiple of every chroma block's height

// Filters one frame: the whole frame, or its top field (rows 0, 2, ...) and
// its bottom field, each with the same field of the neighbour frames and
// without the comb judgement, woven back. `edit` and `temp` are buffers of
// the pictures' size for the frame call (what `edit` holds does not matter:
// the filter reads pictures.current, or gets a copy of it in `edit`). The
// pictures' chroma rows are the call's (ChromaRowsOf), as pictures.current's
// are, while a neighbour that has the other kind is copied with the call's
// first. The result keeps footroom, counts and paints as chosen, and
// `rows_done` (when given) sees it band by band. `scratch` is the caller's,
// for aligning the neighbours (motion).
// The chroma rows that the pictures of a frame call with `choices` take.
inline ChromaRows ChromaRowsOf(const FrameChoices& choices) {
    return choices.fields ? ChromaRows::kFields : ChromaRows::kFrame;
}

FrameResult RepairFrame(const FilterHost& host, const FramePictures& pictures, const FrameChoices& choices,
                        PixelYC* edit, PixelYC* temp, NeighbourScratch* scratch = nullptr,
                        const RepairedRows& rows_done = {});
