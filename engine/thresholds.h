#pragma once

#include <cstdint>

#include "host/settings.h"

// The three thresholds the passes compare against, derived from "しきい値"
// and "ｲﾝﾀｰLv". The plug-in keeps one set for the whole process (FilterUpdate);
// other hosts keep one per filter instance and hand it to FilterFrame.
struct Thresholds {
    int32_t spike_level;  // "しきい値" x 10: how far a luma spike must stand out
    int32_t still_level;  // "しきい値" x 2: closeness to a neighbour frame that counts as unchanged
    int32_t comb_level;   // "ｲﾝﾀｰLv" x 15: zig-zag magnitude that counts as combing
};

// The thresholds of the track values `track` (kTrackCount of them).
constexpr Thresholds ThresholdsOfTracks(const int32_t* track) {
    const int32_t threshold = track[kTrackThreshold];
    return {ScaledTrack(threshold, 10), ScaledTrack(threshold, 2),
            ScaledTrack(track[kTrackCombLevel], 15)};
}
