#pragma once

#include <cstdint>

#include "engine/thresholds.h"
#include "host/settings.h"

// The thresholds the host's FilterUpdate would derive from "しきい値" and
// "ｲﾝﾀｰLv" at the given values.
inline Thresholds ThresholdsFor(int32_t threshold, int32_t comb_strength) {
    const int32_t track[kTrackCount] = {threshold, 6, comb_strength, 50, 1};
    return ThresholdsOfTracks(track);
}
