#pragma once

#include <cstdint>

#include "engine/changed_rows.h"
#include "host/filter_table.h"
#include "host/pixel_yc.h"

// The row pass on one row: accepts the runs of provisional marks in
// work[0, width) that open with a luma step above spike_level and hold at
// least "幅" marks, and restores every other mark from source (with
// `clamp_source`, as the column pass clamps it: a negative luma as 0). The
// marks lie in columns marks_from ... marks_to - 1; outside them the row
// holds none. `changed` learns the columns of the accepted runs, as row `row`.
void ResolveRowMarks(const FilterTable* table, PixelYC* work, const PixelYC* source, int32_t width,
                     int32_t marks_from, int32_t marks_to, int32_t spike_level,
                     const ChangedRows& changed = {}, int32_t row = 0, bool clamp_source = false);
