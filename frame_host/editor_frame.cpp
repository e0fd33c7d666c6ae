#include "frame_host/editor_frame.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>

#include "engine/engine.h"
#include "frame_host/field_judgement.h"
#include "frame_host/filter_host.h"
#include "frame_host/repair_frame.h"
#include "host/settings.h"
#include "video/changed_chunks.h"

namespace {

using Picture = std::unique_ptr<PixelYC[]>;

// Copies the frame area of an editor image (`width` × `height` pixels, rows
// `max_width` apart) into another of the same layout.
void CopyFrameArea(const PixelYC* from, PixelYC* to, const FrameProcInfo& info) {
    for (int32_t r = 0; r < info.height; ++r) {
        const size_t first = static_cast<size_t>(r) * static_cast<size_t>(info.max_width);
        std::copy_n(from + first, info.width, to + first);
    }
}

// The pixels of an editor image up to the last one of its frame area
// (`width` × `height` pixels, rows `max_width` apart).
size_t FrameAreaPixels(const FrameProcInfo& info) {
    return static_cast<size_t>(info.height - 1) * static_cast<size_t>(info.max_width) + static_cast<size_t>(info.width);
}

// The neighbour pictures as rokina hands them over: the frame itself at the
// ends of the clip. A neighbour inside the clip that the editor has no
// picture of is the other one, as in rokina.auf, or else the frame itself.
struct Neighbours {
    const PixelYC* previous;
    const PixelYC* next;
};
Neighbours ChooseEditorNeighbours(const PixelYC* self, const PixelYC* before, const PixelYC* after, bool first,
                                  bool last) {
    if (first) before = nullptr;
    if (last) after = nullptr;
    if (before == nullptr) before = after;
    if (after == nullptr) after = before;
    return {before != nullptr ? before : self, after != nullptr ? after : self};
}

}  // namespace

int RepairEditorFrame(FilterTable* table, FrameProcInfo* info, const Thresholds& thresholds) {
    HostServices* const services = table->host_services;
    const int32_t* const check = table->check;
    const int64_t frame = info->frame;
    services->set_cache_size(table, info->max_width, info->max_height, 2, 0);
    const PixelYC* const before =
        services->get_cached_frame(table, info->edit_handle, static_cast<int32_t>(frame - 1));
    const PixelYC* const after =
        services->get_cached_frame(table, info->edit_handle, static_cast<int32_t>(frame + 1));
    const bool interlace = CheckIsOn(check[kPlusCheckInterlace]);
    const bool show_repairs = CheckIsOn(check[kPlusCheckShowRepairs]);
    // The views are for tuning: what the editor saves is always the repaired picture.
    const bool saving = (interlace || show_repairs) && services->is_saving(info->edit_handle) == 1;
    const bool show_comb_map = interlace && !saving && CheckIsOn(check[kPlusCheckShowCombMap]);

    const int32_t width = info->width;
    const int32_t height = info->height;
    if (width <= 0 || height <= 0 || width > info->max_width || height > info->max_height) return 1;

    // The filter linked in, with this plug-in's thresholds and the current
    // track bars; the comb judgement is made here, once, so the filter's own
    // is off (for a frame judged not combed it would find the same).
    int32_t track[kTrackCount];
    std::copy_n(table->track, kTrackCount, track);
    int32_t engine_check[kCheckCount] = {};
    if (show_comb_map) {
        engine_check[kCheckInterlace] = 1;
        engine_check[kCheckShowCombMap] = 1;
    }
    FilterHost host;
    ConnectEngine(track, engine_check, &host);
    host.thresholds = thresholds;

    // The clip ends as the filter sees them; the numbers themselves matter to nothing else.
    const bool first = frame <= 0;
    const bool last = frame + 1 >= info->frame_count;
    const int64_t position = first ? 0 : 1;
    const int64_t positions = position + (last ? 1 : 2);

    // The comb map is drawn by the filter into the editor's own buffers.
    if (show_comb_map) {
        try {
            const Neighbours neighbours = ChooseEditorNeighbours(info->edit_image, before, after, first, last);
            FrameNeighbours served;
            served.pictures[0] = neighbours.previous;
            served.pictures[1] = info->edit_image;
            served.pictures[2] = neighbours.next;
            served.frame = position;
            served.frame_count = positions;
            FrameProcInfo call = *info;
            call.frame = static_cast<int32_t>(position);
            call.frame_count = static_cast<int32_t>(positions);
            call.edit_handle = &served;
            if (FilterOneFrame(host, &call) == 0) return 0;
            info->edit_image = call.edit_image;
            info->temp_image = call.temp_image;
            return 1;
        } catch (...) {
            return 0;
        }
    }

    // The filter reads the frame as it came in edit_image and writes into
    // temp_image and a buffer of the call's own, which it touches only where
    // it changes the frame: it writes no more than the chunks of 16 pixels it
    // changed, and only those are copied back into edit_image, band by band
    // once they are settled. Until then edit_image is only read, so that a
    // call that fails leaves it as it came.
    try {
        FrameChoices choices;
        choices.fields = CheckIsOn(check[kPlusCheckFields]);
        if (!choices.fields && interlace) {
            // As --fields auto judges a frame that nothing tags.
            const FieldDecision judged =
                JudgePicture(info->edit_image, width, height, info->max_width, thresholds, track[kTrackCombCount]);
            if (judged.comb_hits < 0) return 0;
            choices.fields = judged.by_field;
        }
        choices.keep_footroom = CheckIsOn(check[kPlusCheckKeepFootroom]);
        choices.lifts_are_repairs = !choices.keep_footroom;
        choices.paint_repairs = show_repairs && !saving;
        choices.motion = CheckIsOn(check[kPlusCheckMotion]);

        choices.changed_chunks_read = true;

        const Neighbours neighbours = ChooseEditorNeighbours(info->edit_image, before, after, first, last);
        FramePictures pictures;
        pictures.current = info->edit_image;
        pictures.previous = neighbours.previous;
        pictures.next = neighbours.next;
        pictures.width = width;
        pictures.height = height;
        pictures.stride = info->max_width;
        pictures.frame = position;
        pictures.frame_count = positions;

        // With motion, and where the frame area of temp_image is all of its
        // rows (the filter may touch nothing else of the editor's images),
        // the search planes of the three pictures take that memory, which
        // the editor has faulted in already, while the filter writes into
        // two buffers of the call's own: fresh pages, which only the chunks
        // it changes fault in. Where it writes whole pictures (the tuning
        // view), or where a pass after the first two reads the whole picture
        // that they wrote only in the chunks they changed (and so temp_image
        // first holds the frame), it writes into temp_image and one buffer of
        // the call's own.
        const bool more_passes = track[kTrackPasses] > 2;
        const bool planes_in_temp =
            choices.motion && !choices.paint_repairs && !more_passes && info->max_width == width;
        if (more_passes) CopyFrameArea(info->edit_image, info->temp_image, *info);
        const size_t area = FrameAreaPixels(*info);
        const Picture spare = std::make_unique_for_overwrite<PixelYC[]>(area);
        const Picture spare_edit = planes_in_temp ? std::make_unique_for_overwrite<PixelYC[]>(area) : nullptr;
        SampleArena arena;
        if (planes_in_temp) {
            auto* const bytes = reinterpret_cast<uint8_t*>(info->temp_image);
            arena = {bytes, bytes, bytes + area * sizeof(PixelYC)};
        }
        PixelYC* const edit = info->edit_image;
        const size_t stride = static_cast<size_t>(info->max_width);
        const RepairedRows copy_back = [&](int32_t row_begin, int32_t row_end, const PixelYC* picture,
                                           const ChangedChunks* changed) {
            // A band without changes is edit_image's as it is.
            if (changed == nullptr) return;
            for (int32_t r = row_begin; r < row_end; ++r) {
                const size_t first_pixel = static_cast<size_t>(r) * stride;
                ForEachChangedStretch(*changed, r, width, [&](int32_t from, int32_t to) {
                    std::copy(picture + first_pixel + from, picture + first_pixel + to, edit + first_pixel + from);
                });
            }
        };
        NeighbourScratch scratch;  // after the arena, which its planes may live in
        if (planes_in_temp) {
            scratch.motion.current.arena = &arena;
            for (NeighbourSearch& search : scratch.motion.neighbours) search.pyramid.arena = &arena;
        }
        const FrameResult result = RepairFrame(host, pictures, choices, planes_in_temp ? spare_edit.get() : info->temp_image,
                                               spare.get(), &scratch, copy_back);
        return result.picture == nullptr ? 0 : 1;
    } catch (...) {
        // Out of memory (or of threads): the picture is still as it came.
        return 0;
    }
}
