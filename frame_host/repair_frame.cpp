#include "frame_host/repair_frame.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <vector>

#include "frame_host/neighbours.h"
#include "video/fields.h"
#include "video/luma_repairs.h"
#include "video/repair_paint.h"

namespace {

static_assert(ChangedChunks::kPixels == kChangeChunk, "the host reads the filter's chunks as they are marked");

// The flags of a field's rows within the frame's.
ChangedRows FieldRowsOf(const ChangedRows& frame, Field field) {
    const auto first = static_cast<ptrdiff_t>(field);
    return {frame.flags + first,     2 * frame.step,   frame.chunks + first * frame.chunk_step,
            2 * frame.chunk_step,    frame.chunk_count, frame.marked_chunks_read};
}

// Unmarks the chunks of columns [from, to) that came back exactly as they
// went in, once settled (where the filter only lifted luma below black and
// the footroom went back), so that a host passes them over; tells whether
// any of them still differs.
bool UnmarkChunksAsTheyCame(const PixelYC* input_row, const PixelYC* output_row, int32_t from, int32_t to,
                            uint8_t* row_chunks) {
    bool differs = false;
    for (int32_t x = from; x < to; x += kChangeChunk) {
        const auto pixels = static_cast<size_t>(std::min(kChangeChunk, to - x));
        if (std::memcmp(input_row + x, output_row + x, pixels * sizeof(PixelYC)) == 0) {
            row_chunks[x / kChangeChunk] = 0;
        } else {
            differs = true;
        }
    }
    return differs;
}

void MarkChunksOfBand(const ChangedRows& changed, int32_t row_begin, int32_t row_end) {
    for (int32_t c = 0; c < changed.chunk_count; ++c) {
        bool any = false;
        for (int32_t r = row_begin; r < row_end; ++r) any |= changed.ChunksOf(r)[c] != 0;
        if (!any) continue;
        for (int32_t r = row_begin; r < row_end; ++r) changed.MarkColumns(r, c * kChangeChunk, (c + 1) * kChangeChunk);
    }
}

// One frame call on the picture whose rows start `first_pixel` pixels into
// the frame pictures and lie `stride` pixels apart. Returns the frame buffer
// (edit or temp) that holds its result, or null when the filter failed.
PixelYC* FilterPicture(const FilterHost& host, const FramePictures& pictures, const FrameChoices& choices,
                       size_t first_pixel, int32_t stride, int32_t rows, bool field_picture, PixelYC* edit,
                       PixelYC* temp, NeighbourScratch* scratch, const ChangedRows& changed) {
    FrameNeighbours neighbours = ChooseNeighbours(pictures, first_pixel, stride, rows,
                                                  choices.motion ? &choices.motion_settings : nullptr, scratch,
                                                  ReadsBlockShifts(host));
    FrameProcInfo info{};
    info.edit_image = edit + first_pixel;
    info.temp_image = temp + first_pixel;
    info.width = pictures.width;
    info.height = rows;
    // A field's frame images are its rows inside the frame buffers; the
    // filter touches only the first `width` pixels of each.
    info.max_width = stride;
    info.max_height = rows;
    info.frame = static_cast<int32_t>(pictures.frame);
    info.frame_count = static_cast<int32_t>(std::min<int64_t>(pictures.frame_count, INT32_MAX));
    info.edit_handle = &neighbours;
    // A field is not combed, and a frame already judged not combed needs no second judgement.
    if (FilterOneFrame(host, &info, field_picture || choices.judged_not_combed, neighbours.Moved(), changed,
                       pictures.current + first_pixel, field_picture ? -1 : choices.comb_hits) == 0) {
        return nullptr;
    }
    return info.edit_image - first_pixel;
}

int32_t StrideOf(const FramePictures& pictures) { return pictures.stride > 0 ? pictures.stride : pictures.width; }

PixelYC* FilterFields(const FilterHost& host, const FramePictures& pictures, const FrameChoices& choices,
                      PixelYC* edit, PixelYC* temp, NeighbourScratch* scratch, const ChangedRows& changed) {
    const int32_t stride = StrideOf(pictures);
    PixelYC* woven = edit;
    for (const Field field : {Field::kTop, Field::kBottom}) {
        const int32_t rows = FieldRows(pictures.height, field);
        if (rows == 0) continue;
        PixelYC* result = FilterPicture(host, pictures, choices, static_cast<size_t>(field) * static_cast<size_t>(stride),
                                        2 * stride, rows, true, edit, temp, scratch, FieldRowsOf(changed, field));
        if (result == nullptr) return nullptr;
        if (field == Field::kTop) {
            woven = result;
        } else if (result != woven) {
            CopyFieldRows(result, woven, pictures.width, pictures.height, field, stride);
        }
    }
    return woven;
}

// `pictures` with each neighbour whose chroma rows are not the call's
// copied with the call's into `scratch`.
FramePictures WithCallChromaRows(const FramePictures& pictures, const FrameChoices& choices,
                                 NeighbourScratch* scratch) {
    const ChromaRows wanted = ChromaRowsOf(choices);
    FramePictures around = pictures;
    if (!FieldChromaDiffers(choices.chroma_shift_y)) return around;
    const size_t pixels = static_cast<size_t>(StrideOf(pictures)) * static_cast<size_t>(pictures.height);
    const PixelYC** const neighbours[2] = {&around.previous, &around.next};
    for (int i = 0; i < 2; ++i) {
        const int index = 2 * i;
        if (pictures.chroma_rows[index] == wanted || *neighbours[i] == pictures.current) continue;
        if (scratch->relaid_pixels < pixels) {
            for (auto& picture : scratch->relaid) picture = std::make_unique_for_overwrite<PixelYC[]>(pixels);
            scratch->relaid_pixels = pixels;
        }
        CopySwappingFieldChroma(*neighbours[i], scratch->relaid[i].get(), pictures.width, pictures.height,
                                StrideOf(pictures));
        *neighbours[i] = scratch->relaid[i].get();
        around.chroma_rows[index] = wanted;
    }
    return around;
}

}  // namespace

FrameResult RepairFrame(const FilterHost& host, const FramePictures& pictures, const FrameChoices& choices,
                        PixelYC* edit, PixelYC* temp, NeighbourScratch* scratch, const RepairedRows& rows_done) {
    FrameResult result;
    const int32_t stride = StrideOf(pictures);
    NeighbourScratch own_scratch;  // for a caller that has none
    if (scratch == nullptr) scratch = &own_scratch;
    const FramePictures around = WithCallChromaRows(pictures, choices, scratch);
    // The rows and chunks the frame calls may have changed: only those are settled.
    const int32_t height = std::max(pictures.height, 0);
    const int32_t chunk_count = (std::max(pictures.width, 0) + kChangeChunk - 1) / kChangeChunk;
    std::vector<uint8_t>& changed_rows = scratch->changed_rows;
    std::vector<uint8_t>& changed_chunks = scratch->changed_chunks;
    changed_rows.assign(static_cast<size_t>(height), 0);
    changed_chunks.assign(static_cast<size_t>(height) * static_cast<size_t>(chunk_count), 0);
    const ChangedRows changed{changed_rows.data(), 1,           changed_chunks.data(), chunk_count, chunk_count,
                              choices.changed_chunks_read && !choices.paint_repairs};
    result.picture = choices.fields ? FilterFields(host, around, choices, edit, temp, scratch, changed)
                                    : FilterPicture(host, around, choices, 0, stride, around.height, false, edit,
                                                    temp, scratch, changed);
    if (result.picture == nullptr) return result;
    const ChangedChunks chunks{changed_chunks.data(), chunk_count};
    const auto row_pixels = static_cast<size_t>(stride);
    for (int32_t row_begin = 0; row_begin < height; row_begin += kRepairBandRows) {
        const int32_t row_end = std::min(height, row_begin + kRepairBandRows);
        bool band_changed = false;
        for (int32_t r = row_begin; r < row_end; ++r) {
            if (changed_rows[static_cast<size_t>(r)] == 0) continue;
            const size_t first = static_cast<size_t>(r) * row_pixels;
            uint8_t* const row_chunks = changed_chunks.data() + static_cast<size_t>(r) * chunk_count;
            bool row_changed = choices.paint_repairs;  // the paint below marks by whole bands
            // Each stretch of changed chunks: a streak ends at an unchanged one.
            ForEachChangedStretch(chunks, r, pictures.width, [&](int32_t from, int32_t to) {
                result.repaired += SettleRepairs(pictures.current + first + from, result.picture + first + from,
                                                 static_cast<size_t>(to - from), 1, choices.keep_footroom,
                                                 choices.lifts_are_repairs);
                result.settled_pixels += to - from;
                if (!choices.paint_repairs) {
                    row_changed |= UnmarkChunksAsTheyCame(pictures.current + first, result.picture + first, from,
                                                          to, row_chunks);
                }
            });
            changed_rows[static_cast<size_t>(r)] = row_changed ? 1 : 0;
            band_changed |= row_changed;
        }
        if (!band_changed) {
            if (rows_done) rows_done(row_begin, row_end, result.picture, nullptr);
            continue;
        }
        if (choices.paint_repairs) {
            const size_t first = static_cast<size_t>(row_begin) * row_pixels;
            PaintRepairs(pictures.current + first, result.picture + first, pictures.width, row_end - row_begin,
                         choices.chroma_shift_x, choices.chroma_shift_y, ChromaRowsOf(choices),
                         choices.lifts_are_repairs, stride);
            // The paint colours every pixel that shares a chroma sample with a
            // repaired one, in the rows of its block: the chunks marked in any
            // row of the band are marked in all of them.
            MarkChunksOfBand(changed, row_begin, row_end);
        }
        if (rows_done) rows_done(row_begin, row_end, result.picture, &chunks);
    }
    return result;
}
