#pragma once

#include <cstdint>

#include "engine/changed_rows.h"
#include "engine/engine.h"
#include "engine/neighbour_frame.h"

// One repair pass of the driver: ColumnPass and then RowPass on the same
// frame, leaving every byte exactly as the two would one after the other.
// It works row by row and resolves the marks of each row while that row is
// still in cache, instead of sweeping the frame twice. The neighbour frames
// may be moved pictures (see neighbour_frame.h); `changed` learns which
// rows and chunks the pass may have changed. With `source`, the pass reads
// its picture from there and leaves it as it is, instead of from
// edit_image (whose content then does not matter), with the same result.
void RepairPass(const FilterTable* table, FrameProcInfo* info, const NeighbourFrame& prev_image,
                const NeighbourFrame& next_image, int16_t* profile, int line_step, bool field_mode,
                const Thresholds& thresholds, const ChangedRows& changed = {},
                const PixelYC* source = nullptr);

// Two such passes, the second on the result of the first with the images
// exchanged, leaving both images exactly as RepairPass, an exchange,
// RepairPass and an exchange back would. The second pass follows the first
// a few rows behind, while the rows it reads are still in cache. `source`
// as for RepairPass: the first pass reads it, the second writes edit_image.
// When `changed` says the host reads only the marked chunks, edit_image
// gets only those, and the first pass's rows go to the second through a few
// rows in the cache: temp_image is not written and holds anything after.
void RepairTwoPasses(const FilterTable* table, FrameProcInfo* info, const NeighbourFrame& prev_image,
                     const NeighbourFrame& next_image, int16_t* profile, int line_step, bool field_mode,
                     const Thresholds& thresholds, const ChangedRows& changed = {},
                     const PixelYC* source = nullptr);

// Copies the frame area of a picture in the geometry of `info` into `to`.
void CopyPicture(const PixelYC* from, const FrameProcInfo* info, PixelYC* to);
