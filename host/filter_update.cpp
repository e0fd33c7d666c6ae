#include "host/settings.h"
#include "host/thresholds.h"

int32_t spike_level = 0;
int32_t still_level = 0;
int32_t comb_level = 0;

extern "C" int FilterUpdate(FilterTable* table) {
    const int32_t threshold = table->track[kTrackThreshold];
    spike_level = ScaledTrack(threshold, 10);
    still_level = ScaledTrack(threshold, 2);
    comb_level = ScaledTrack(table->track[kTrackCombLevel], 15);
    return 1;
}
