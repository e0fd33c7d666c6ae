#pragma once

#include <cstdint>
#include <string>

#include "cli/field_mode.h"

// What one run did, for the line rokina writes at its end.
struct RunFacts {
    int64_t frames = 0;            // frames written
    int64_t frames_as_fields = 0;  // of those, the frames filtered field by field
    int64_t frames_judged = 0;     // of those, the frames whose picture decided
    int64_t frames_judged_combed = 0;  // and of them, the ones judged combed
    int64_t repaired = 0;          // luma samples repaired
    int64_t frame_pixels = 0;      // luma samples in one frame
    double seconds = 0;
    int64_t decoding_errors = 0;   // damaged packets or pictures the decoder reported (media files)
    std::string streams;           // media files: "stream 0 (huffyuv, ...) -> ffv1 yuv422p into ..."
};

// "200 frames in 3.42 s (58.5 frames/s); 1234 luma samples repaired (0.0021 % of the picture);
// fields: tff (auto: the header says It, top field first)", or "...; fields: auto (the header
// says Ip, progressive): 187 of 200 frames combed, repaired by field"
std::string RunSummary(const RunFacts& facts, const FieldPlan& plan);
