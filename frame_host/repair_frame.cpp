#include "frame_host/repair_frame.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <vector>

#include "frame_host/neighbours.h"
#include "video/fields.h"
#include "video/luma_repairs.h"
#include "video/repair_paint.h"

namespace {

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
    if (FilterOneFrame(host, &info, field_picture || choices.judged_not_combed, neighbours.Moved(), changed) == 0) {
        return nullptr;
    }
    return info.edit_image - first_pixel;
}

int32_t StrideOf(const FramePictures& pictures) { return pictures.stride > 0 ? pictures.stride : pictures.width; }

PixelYC* FilterFields(const FilterHost& host, const FramePictures& pictures, const FrameChoices& choices,
                      PixelYC* edit, PixelYC* temp, NeighbourScratch* scratch, uint8_t* changed_rows) {
    const int32_t stride = StrideOf(pictures);
    PixelYC* woven = edit;
    for (const Field field : {Field::kTop, Field::kBottom}) {
        const int32_t rows = FieldRows(pictures.height, field);
        if (rows == 0) continue;
        PixelYC* result = FilterPicture(host, pictures, choices, static_cast<size_t>(field) * static_cast<size_t>(stride),
                                        2 * stride, rows, true, edit, temp, scratch,
                                        ChangedRows{changed_rows + static_cast<size_t>(field), 2});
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
    // The rows the frame calls may have changed: only those are settled.
    std::vector<uint8_t> changed_rows(static_cast<size_t>(std::max(pictures.height, 0)), 0);
    result.picture = choices.fields ? FilterFields(host, around, choices, edit, temp, scratch, changed_rows.data())
                                    : FilterPicture(host, around, choices, 0, stride, around.height, false, edit,
                                                    temp, scratch, ChangedRows{changed_rows.data(), 1});
    if (result.picture == nullptr) return result;
    const auto width = static_cast<size_t>(pictures.width);
    const auto row_pixels = static_cast<size_t>(stride);
    for (int32_t row_begin = 0; row_begin < pictures.height; row_begin += kRepairBandRows) {
        const int32_t row_end = std::min(pictures.height, row_begin + kRepairBandRows);
        const bool changed = std::any_of(changed_rows.begin() + row_begin, changed_rows.begin() + row_end,
                                         [](uint8_t flag) { return flag != 0; });
        if (!changed) {
            if (rows_done) rows_done(row_begin, row_end, result.picture, false);
            continue;
        }
        const size_t first = static_cast<size_t>(row_begin) * row_pixels;
        const PixelYC* const input = pictures.current + first;
        PixelYC* const output = result.picture + first;
        // Rows that lie back to back are settled in one sweep.
        const size_t rows = static_cast<size_t>(row_end - row_begin);
        const size_t sweeps = row_pixels == width ? 1 : rows;
        for (size_t i = 0; i < sweeps; ++i) {
            result.repaired += SettleRepairs(input + i * row_pixels, output + i * row_pixels, width,
                                             row_pixels == width ? rows : 1, choices.keep_footroom,
                                             choices.lifts_are_repairs);
        }
        if (choices.paint_repairs) {
            PaintRepairs(input, output, pictures.width, row_end - row_begin, choices.chroma_shift_x,
                         choices.chroma_shift_y, ChromaRowsOf(choices), choices.lifts_are_repairs, stride);
        }
        if (rows_done) rows_done(row_begin, row_end, result.picture, true);
    }
    return result;
}
