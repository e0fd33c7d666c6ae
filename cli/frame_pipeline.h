#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "frame_host/filter_host.h"
#include "frame_host/repair_frame.h"
#include "cli/frame_codec.h"
#include "video/byte_source.h"

struct PipelineResult {
    int64_t frames_written = 0;
    int64_t frames_as_fields = 0;  // of those written, the frames filtered field by field
    int64_t repaired = 0;          // luma samples repaired in the frames written
    std::string error;            // empty when every frame of the input was written
    bool reader_running = false;  // the input reader is still blocked in a read
};

// Filters every frame of `input` into `output` in order, `threads` frames at
// once, holding a window of a few frames however long the input is. Reading
// runs on its own thread and conversion and filtering on the workers; the
// calling thread writes. On an error every frame before the one concerned has
// been written. `choose` gives each frame's host choices from its frame
// header's parameters (called on the workers). `progress` is called after each
// frame written.
using FrameChooser = std::function<FrameChoices(const std::string& frame_parameters)>;
PipelineResult RunPipeline(const FilterHost& host, const FrameCodec& codec, const ByteSource& input,
                           std::FILE* output, int threads, const FrameChooser& choose,
                           const std::function<void(int64_t frames_written)>& progress);
