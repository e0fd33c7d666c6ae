#pragma once

#include <cstdint>

#include "engine/engine.h"
#include "engine/neighbour_frame.h"

// The passes written plainly, column by column, in the order in which the
// filter defines them. The engine's own ColumnPass, RowPass and DetectComb
// must leave every byte exactly as these do; the equivalence tests hold them
// to it, and these are the forms to read when in doubt about what a pass does.

void ColumnPassReference(FrameProcInfo* info, const NeighbourFrame& prev_image,
                         const NeighbourFrame& next_image, int16_t* profile, int line_step,
                         bool field_mode, const Thresholds& thresholds);

void RowPassReference(const FilterTable* table, FrameProcInfo* info, int line_step,
                      const Thresholds& thresholds);

int32_t DetectCombReference(const FrameProcInfo* info, const PixelYC* image,
                            PixelYC* comb_map, bool display_map, const Thresholds& thresholds);
