#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "video/frame_layout.h"
#include "video/y4m_format.h"

// A whole Y4M clip in memory, for tests that look at every sample.
struct Clip {
    Y4mFormat format;
    FrameLayout layout;
    std::vector<std::string> frame_parameters;
    std::vector<std::vector<uint8_t>> frames;
};

// Parses a complete clip; fails the calling test on any error.
Clip ParseClip(const std::string& bytes);
std::string SerializeClip(const Clip& clip);

// One drawn dropout: `length` luma samples of row `row` from column `column`.
struct Streak {
    int frame;
    int row;
    int column;
    int length;
};

// Draws each streak as a line `steps` 8-bit steps brighter than the picture
// under it (darker where the picture is bright).
void DrawStreaks(Clip* clip, const std::vector<Streak>& streaks, uint32_t steps = 100);

// Moving interlaced content (two frames woven into one, tagged It, 25
// frames a second), with streaks in rows of both fields.
Clip WovenClipWithStreaks(int frames, int width = 320, int height = 240);

// Luma sample `index` (row * width + column) of a frame.
uint32_t LumaSample(const Clip& clip, const std::vector<uint8_t>& frame, size_t index);

// Frames 0 to 3 and 9 to 13 progressive, 4 to 8 two frames woven into one
// (moving sideways, so that they comb), in one 4:2:0 clip with streaks in
// both kinds; its header says `interlace` (" Ip" or "" for no tag).
Clip SwitchingClip(const std::string& interlace);
