#pragma once

#include <cstdint>
#include <span>

#include "engine/changed_rows.h"
#include "engine/neighbour_frame.h"
#include "engine/thresholds.h"
#include "host/filter_table.h"
#include "host/frame_proc_info.h"
#include "host/host_services.h"
#include "host/settings.h"

// What a program keeps for the filter as its host: the setting values and
// the service table that the registration record's host slots point to.
// Field pictures go to the filter through a copy of its record whose check
// boxes turn the comb judgement off (a field is not combed), so that frame
// calls of either kind can run at the same time.
struct FilterHost {
    FilterTable* table = nullptr;
    FilterTable field_table{};
    int32_t track[kTrackCount] = {};
    int32_t check[kCheckCount] = {};
    int32_t field_check[kCheckCount] = {};
    HostServices services{};
    // Set by ConnectEngine: the engine linked into the program, with
    // thresholds of this host's own instead of FilterUpdate's.
    FilterTable engine_table{};
    bool own_thresholds = false;
    Thresholds thresholds{};
};

// The pictures one frame call may ask for: the frame before, the frame
// itself and the frame after, each already the nearest frame inside the
// clip, in the layout of the picture being filtered. A FrameProcInfo's
// edit_handle points to one of these.
struct FrameNeighbours {
    const PixelYC* pictures[3] = {};
    int64_t frame = 0;
    int64_t frame_count = 0;
    // The neighbour pictures that the filter is to read through block shifts
    // (moved onto the frame), for a filter that can (ReadsBlockShifts).
    MovedNeighbour moved[2] = {};
    int moved_count = 0;

    std::span<const MovedNeighbour> Moved() const { return {moved, static_cast<size_t>(moved_count)}; }
};

// Points the record's host slots at `host` (which must stay put while the
// filter is used) and calls the filter's FilterUpdate once. False when the
// record has no callbacks.
bool ConnectFilter(FilterTable* table, const int32_t (&track)[kTrackCount],
                   const int32_t (&check)[kCheckCount], FilterHost* host);

// Connects `host` to the engine linked into the program, as ConnectFilter
// does a plug-in's record, but with the thresholds of `track` kept in the
// host: hosts of several filter instances at once give each its own
// settings, and the process-wide thresholds stay untouched.
void ConnectEngine(const int32_t (&track)[kTrackCount], const int32_t (&check)[kCheckCount],
                   FilterHost* host);

// Whether the host's filter is the engine linked into the program, which
// reads neighbour pictures through block shifts; a plug-in's filter needs
// moved copies of them.
bool ReadsBlockShifts(const FilterHost& host);

// One frame call, of a whole frame or of a field picture; returns what the
// filter returned. `without_comb_judgement` (a field picture, or a frame
// judged not combed already) hands it the record whose comb judgement is
// off. `moved` (for a filter that ReadsBlockShifts) names the neighbour
// pictures to read through block shifts.
// With `changed` (for such a filter too), the call marks the rows it may
// have changed; a plug-in's filter does not tell, so all of them are marked.
// With `source`, the picture to filter is there (in the geometry of
// edit_image), and edit_image is only a buffer for the result: the linked
// engine reads `source` as it is, a plug-in's filter gets a copy of it in
// edit_image. `comb_hits` (0 or more) is the comb judgement's count of the
// picture, taken by the host with the filter's settings: the linked engine
// judges from it instead of measuring the picture again.
int FilterOneFrame(const FilterHost& host, FrameProcInfo* info, bool without_comb_judgement = false,
                   std::span<const MovedNeighbour> moved = {}, const ChangedRows& changed = {},
                   const PixelYC* source = nullptr, int32_t comb_hits = -1);
