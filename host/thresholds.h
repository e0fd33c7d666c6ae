#pragma once

#include <cstdint>

#include "host/filter_table.h"

// Thresholds derived from the track bars by FilterUpdate and read by every
// frame call. They are 0 until the host first calls FilterUpdate.
extern int32_t spike_level;  // "しきい値" x 10: how far a luma spike must stand out
extern int32_t still_level;  // "しきい値" x 2: closeness to a neighbour frame that counts as unchanged
extern int32_t comb_level;   // "ｲﾝﾀｰLv" x 15: zig-zag magnitude that counts as combing

extern "C" int FilterUpdate(FilterTable* table);
