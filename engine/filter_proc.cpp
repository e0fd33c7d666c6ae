#include <cstdint>
#include <utility>

#include "engine/engine.h"
#include "engine/image.h"
#include "engine/repair_pass.h"
#include "engine/scratch.h"
#include "host/thresholds.h"

namespace {

// Replaces the frame area of `target` by the comb judgement map: luma from the
// map, no colour when the frame is not combed, full red when it is.
void WriteCombMapPicture(const FrameProcInfo* info, const PixelYC* comb_map, PixelYC* target,
                         bool field_mode) {
    const int16_t cr = field_mode ? 2047 : 0;
    for (int32_t r = 0; r < info->height; ++r) {
        const PixelYC* map_row = ImageRow(comb_map, info->max_width, r);
        PixelYC* row = ImageRow(target, info->max_width, r);
        for (int32_t c = 0; c < info->width; ++c) row[c] = PixelYC{map_row[c].y, 0, cr};
    }
}

// The neighbour frame of the picture the host handed out: through its
// block shifts when the host named it as moved.
NeighbourFrame NeighbourOf(const PixelYC* picture, std::span<const MovedNeighbour> moved) {
    for (const MovedNeighbour& m : moved) {
        if (m.picture == picture) return {picture, &m.shifts};
    }
    return picture;
}

}  // namespace

int FilterFrame(FilterTable* table, FrameProcInfo* info, const Thresholds& thresholds,
                std::span<const MovedNeighbour> moved, const ChangedRows& changed,
                const PixelYC* source, int32_t comb_hits) {
    auto* profile = static_cast<int16_t*>(AllocateScratch(CountOf(info->height), sizeof(int16_t)));
    auto* comb_map = static_cast<PixelYC*>(AllocateScratch(
        SaturatingProduct(CountOf(info->max_width), CountOf(info->max_height)), sizeof(PixelYC)));
    auto finish = [&](int result) {
        ReleaseScratch(profile);
        ReleaseScratch(comb_map);
        return result;
    };
    if (profile == nullptr || comb_map == nullptr) return finish(0);

    HostServices* const host = table->host_services;
    const int64_t frame = info->frame;
    host->set_cache_size(table, info->max_width, info->max_height, 2, 0);
    const PixelYC* prev_image =
        host->get_cached_frame(table, info->edit_handle, static_cast<int32_t>(frame - 1));
    const PixelYC* next_image =
        host->get_cached_frame(table, info->edit_handle, static_cast<int32_t>(frame + 1));
    if (frame - 1 < 0) prev_image = next_image;
    if (frame + 1 >= info->frame_count) next_image = prev_image;
    // A host that has no picture for a neighbour: compare with the other one.
    if (prev_image == nullptr) prev_image = next_image;
    if (next_image == nullptr) next_image = prev_image;

    bool field_mode = false;
    int line_step = 1;
    if (CheckIsOn(table->check[kCheckInterlace])) {
        const bool display_map = host->is_saving(info->edit_handle) != 1 &&
                                 CheckIsOn(table->check[kCheckShowCombMap]);
        const int32_t comb_count =
            comb_hits >= 0 && !display_map
                ? comb_hits
                : DetectComb(info, source != nullptr ? source : info->edit_image, comb_map, display_map, thresholds);
        if (comb_count < 0) return finish(0);
        field_mode = comb_count > ScaledTrack(table->track[kTrackCombCount], 10);
        if (display_map) {
            changed.MarkAll(info->height);
            WriteCombMapPicture(info, comb_map, info->temp_image, field_mode);
            std::swap(info->edit_image, info->temp_image);
            return finish(1);
        }
        line_step = field_mode ? 2 : 1;
    }

    // Without any neighbour picture nothing can be judged still or moving.
    const int32_t passes = prev_image == nullptr ? 0 : table->track[kTrackPasses];
    // The picture comes back as it went in.
    if (passes <= 0) {
        if (source != nullptr) CopyPicture(source, info, info->edit_image);
        return finish(1);
    }
    const NeighbourFrame prev = NeighbourOf(prev_image, moved);
    const NeighbourFrame next = NeighbourOf(next_image, moved);

    // Each pass repairs edit_image into temp_image, and the two are
    // exchanged; the first reads `source` instead where it is given.
    int32_t p = 0;
    for (; p + 2 <= passes; p += 2) {
        RepairTwoPasses(table, info, prev, next, profile, line_step, field_mode, thresholds, changed, source);
        source = nullptr;
    }
    if (p < passes) {
        RepairPass(table, info, prev, next, profile, line_step, field_mode, thresholds, changed, source);
        std::swap(info->edit_image, info->temp_image);
    }
    return finish(1);
}

Thresholds ProcessThresholds() { return {spike_level, still_level, comb_level}; }

extern "C" int FilterProc(FilterTable* table, FrameProcInfo* info) {
    return FilterFrame(table, info, ProcessThresholds());
}
