#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <VapourSynth4.h>

#include "motion/luma_rows.h"
#include "video/frame_layout.h"
#include "video/picture_conversion.h"

// What the filter needs to know of a clip's frames: where their samples lie
// and how they convert to the filter's picture, in limited and full range
// (each frame's _ColorRange property chooses; limited without one).
struct ClipFormat {
    FrameLayout layout;
    FrameScales limited;
    FrameScales full;
    int planes = 1;
    // The motion search's luma of every luma sample value, in each range.
    SearchLumaMap limited_search_luma;
    SearchLumaMap full_search_luma;
};

// An empty string when the filter takes clips of this kind (constant format
// and size, YUV or GRAY, integer samples of 8 to 16 bits, any subsampling),
// else the message that names the format.
std::string RefusedFormat(const VSVideoInfo& info, const VSAPI* vsapi);

// The format of a clip that RefusedFormat accepts.
ClipFormat ClipFormatOf(const VSVideoInfo& info);
