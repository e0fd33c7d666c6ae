/*
 * Plays the host's part for a filter: it fills the record's slots with settings and services, then
 * routes frame calls to the linked engine or to a plug-in's callback. A connect function has to
 * run before FilterOneFrame. Neighbour requests come back through HostGetCachedFrame, which finds
 * the pictures through the call's edit_handle, so calls share no current-frame state here.
 */
#include "frame_host/filter_host.h"

#include <algorithm>

#include "engine/engine.h"

namespace {

extern "C" int HostIsSaving(void*) { return 0; }

extern "C" int HostSetCacheSize(FilterTable*, int32_t, int32_t, int32_t, int32_t) { return 1; }

// The unfiltered picture of `frame`; outside the clip, the nearest frame in it.
extern "C" PixelYC* HostGetCachedFrame(FilterTable*, void* edit_handle, int32_t frame) {
    const auto* neighbours = static_cast<const FrameNeighbours*>(edit_handle);
    // The first clamp keeps the request inside the clip, the second inside the three pictures
    // held, so the index stays within 0 to 2. At frame 0, a request for -1 becomes 0 and yields
    // index 1, the frame itself; at frame 5 of 10, a request for 9 becomes 6 and yields index 2.
    int64_t wanted = std::clamp<int64_t>(frame, 0, neighbours->frame_count - 1);
    wanted = std::clamp<int64_t>(wanted, neighbours->frame - 1, neighbours->frame + 1);
    // The filter only reads what it is given; the services hand out non-const pictures.
    return const_cast<PixelYC*>(neighbours->pictures[wanted - neighbours->frame + 1]);
}

}  // namespace

bool ConnectFilter(FilterTable* table, const int32_t (&track)[kTrackCount],
                   const int32_t (&check)[kCheckCount], FilterHost* host) {
    if (table == nullptr || table->frame_callback == nullptr) return false;
    host->table = table;
    std::copy(std::begin(track), std::end(track), host->track);
    std::copy(std::begin(check), std::end(check), host->check);
    host->services = HostServices{};
    host->services.is_saving = HostIsSaving;
    host->services.set_cache_size = HostSetCacheSize;
    host->services.get_cached_frame = HostGetCachedFrame;
    table->track = host->track;
    table->check = host->check;
    table->host_services = &host->services;
    // Copied once the slots are set, so the field record shares the track values and services and
    // differs in its check boxes alone.
    host->field_table = *table;
    std::copy(std::begin(check), std::end(check), host->field_check);
    host->field_check[kCheckInterlace] = 0;
    host->field_check[kCheckShowCombMap] = 0;
    host->field_table.check = host->field_check;
    if (table->update_callback != nullptr) table->update_callback(table);
    return true;
}

void ConnectEngine(const int32_t (&track)[kTrackCount], const int32_t (&check)[kCheckCount],
                   FilterHost* host) {
    host->engine_table = FilterTable{};
    host->engine_table.frame_callback = FilterProc;
    ConnectFilter(&host->engine_table, track, check, host);
    host->own_thresholds = true;
    host->thresholds = ThresholdsOfTracks(host->track);
}

bool ReadsBlockShifts(const FilterHost& host) {
    return host.own_thresholds || (host.table != nullptr && host.table->frame_callback == FilterProc);
}

int FilterOneFrame(const FilterHost& host, FrameProcInfo* info, bool without_comb_judgement,
                   std::span<const MovedNeighbour> moved, const ChangedRows& changed, const PixelYC* source,
                   int32_t comb_hits) {
    // The filter only reads its record; the callback takes it non-const.
    FilterTable* table = without_comb_judgement ? const_cast<FilterTable*>(&host.field_table) : host.table;
    // The host's own thresholds come first; an engine connected through ConnectFilter uses the
    // process-wide ones instead.
    if (host.own_thresholds) return FilterFrame(table, info, host.thresholds, moved, changed, source, comb_hits);
    // FilterProc itself, with the pictures to read through block shifts.
    if (ReadsBlockShifts(host)) {
        return FilterFrame(table, info, ProcessThresholds(), moved, changed, source, comb_hits);
    }
    changed.MarkAll(info->height);
    // A plug-in's filter repairs the picture it finds in edit_image.
    if (source != nullptr) {
        // Only width pixels of each row are copied: for a field, max_width spans two frame rows,
        // and the pixels in between belong to the other field.
        for (int32_t r = 0; r < info->height; ++r) {
            const ptrdiff_t first = static_cast<ptrdiff_t>(r) * info->max_width;
            std::copy_n(source + first, std::max(info->width, 0), info->edit_image + first);
        }
    }
    return host.table->frame_callback(table, info);
}
