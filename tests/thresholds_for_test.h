#pragma once

#include <cstdint>

#include "host/filter_table.h"
#include "host/settings.h"
#include "host/thresholds.h"

// Sets spike_level, still_level and comb_level the way the host does: by
// calling FilterUpdate with "しきい値" and "ｲﾝﾀｰLv" at the given values.
inline void UpdateThresholds(int32_t threshold, int32_t comb_strength) {
    int32_t track[kTrackCount] = {threshold, 6, comb_strength, 50, 1};
    FilterTable table{};
    table.track = track;
    FilterUpdate(&table);
}
