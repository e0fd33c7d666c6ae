/*
 * Turns the track values into thresholds kept in globals, which PlusFilterProc passes on with each
 * frame.
 */
#include "engine/thresholds.h"
#include "host/thresholds.h"

int32_t spike_level = 0;
int32_t still_level = 0;
int32_t comb_level = 0;

extern "C" int FilterUpdate(FilterTable* table) {
    const Thresholds derived = ThresholdsOfTracks(table->track);
    spike_level = derived.spike_level;
    still_level = derived.still_level;
    comb_level = derived.comb_level;
    return 1;
}
