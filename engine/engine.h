#pragma once

#include <cstdint>
#include <span>

#include "host/filter_table.h"
#include "host/frame_proc_info.h"
#include "host/host_services.h"
#include "host/pixel_yc.h"
#include "host/settings.h"
#include "engine/changed_rows.h"
#include "engine/neighbour_frame.h"
#include "engine/thresholds.h"

// The frame callback: repairs the frame at info->edit_image and hands the
// result back by exchanging edit_image and temp_image. Returns 1, or 0 when
// its scratch memory could not be had (the picture is then left as it came).
// It compares against the thresholds FilterUpdate derived last.
extern "C" int FilterProc(FilterTable* table, FrameProcInfo* info);

// The same frame call with thresholds of the caller's own, for hosts that
// keep one set per filter instance; `table` supplies the other settings and
// the host services as for FilterProc. A host that moves its neighbour
// frames onto the frame block by block names in `moved` the pictures it
// hands out unmoved and their block shifts: the passes then read those
// pictures through the shifts, with the same result as if the host had
// handed out moved copies of them.
// With `changed`, the call also marks the rows of its result that may differ
// from the picture it was given (see changed_rows.h).
// With `source` (in the geometry of edit_image), the call filters that
// picture and leaves it untouched, instead of edit_image, whose content
// then does not matter: a host need not copy its unfiltered picture into
// edit_image first. The result comes back as before, in edit_image or
// temp_image, and is the same (when the call fails, edit_image holds
// nothing of use).
// With `comb_hits` at 0 or more, the host has counted the comb hits of the
// picture already (as DetectComb counts them with these thresholds): the
// call's comb judgement takes that count instead of measuring again, unless
// it shows the comb map.
int FilterFrame(FilterTable* table, FrameProcInfo* info, const Thresholds& thresholds,
                std::span<const MovedNeighbour> moved = {}, const ChangedRows& changed = {},
                const PixelYC* source = nullptr, int32_t comb_hits = -1);

// The thresholds FilterUpdate derived last, as FilterProc compares against them.
Thresholds ProcessThresholds();

// Counts interlace comb hits in the luma of `image`; with display_map, writes
// each hit's strength (0 elsewhere) into the luma of comb_map's frame area.
// Returns -1 only when its scratch memory could not be had.
int32_t DetectComb(const FrameProcInfo* info, const PixelYC* image, PixelYC* comb_map,
                   bool display_map, const Thresholds& thresholds);

// Copies the source image (edit_image) into the work image (temp_image) and
// leaves a provisional mark (the proposed luma, negated) on every pixel that
// looks like a one-line spike differing from both neighbour frames. Sets
// negative source lumas of the examined rows to 0 in place.
void ColumnPass(FrameProcInfo* info, const PixelYC* prev_image, const PixelYC* next_image,
                int16_t* profile, int line_step, bool field_mode, const Thresholds& thresholds);

// Accepts the provisional marks of the work image that form horizontal runs of
// at least "幅" pixels opening with a clear luma step, and restores the others
// from the source image.
void RowPass(const FilterTable* table, FrameProcInfo* info, int line_step,
             const Thresholds& thresholds);

// The fixed change against a neighbour frame that counts as motion.
inline constexpr int32_t motion_level = 200;
