#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "cli/filter_host.h"
#include "cli/frame_codec.h"
#include "video/byte_source.h"

struct PipelineResult {
    int64_t frames_written = 0;
    std::string error;            // empty when every frame of the input was written
    bool reader_running = false;  // the input reader is still blocked in a read
};

// Filters every frame of `input` into `output` in order, `threads` frames at
// once, holding a window of a few frames however long the input is. Reading
// runs on its own thread and conversion and filtering on the workers; the
// calling thread writes. On an error every frame before the one concerned has
// been written. `progress` is called after each frame written.
PipelineResult RunPipeline(const FilterHost& host, const FrameCodec& codec, const ByteSource& input,
                           std::FILE* output, int threads,
                           const std::function<void(int64_t frames_written)>& progress);
