#pragma once

#include <cstdint>
#include <vector>

#include "video/fields.h"

// The top fields and the bottom fields of a clip of pictures (each width x
// height pixels, rows width apart) as two clips of their own.
struct FieldClips {
    std::vector<std::vector<PixelYC>> top;
    std::vector<std::vector<PixelYC>> bottom;
};

inline FieldClips SplitClip(const std::vector<std::vector<PixelYC>>& frames, int32_t width, int32_t height) {
    FieldClips clips;
    for (const std::vector<PixelYC>& frame : frames) {
        clips.top.emplace_back(static_cast<size_t>(width) * static_cast<size_t>(FieldRows(height, Field::kTop)));
        clips.bottom.emplace_back(static_cast<size_t>(width) *
                                  static_cast<size_t>(FieldRows(height, Field::kBottom)));
        SplitFields(frame.data(), width, height, clips.top.back().data(), clips.bottom.back().data());
    }
    return clips;
}
