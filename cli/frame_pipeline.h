#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <stop_token>
#include <string>

#include "frame_host/field_decision.h"
#include "frame_host/filter_host.h"
#include "frame_host/repair_frame.h"
#include "cli/frame_codec.h"
#include "video/frame_stream.h"

struct PipelineResult {
    int64_t frames_written = 0;
    int64_t frames_as_fields = 0;  // of those written, the frames filtered field by field
    int64_t frames_judged = 0;     // of those written, the frames whose picture decided
    int64_t frames_judged_combed = 0;  // and of them, the ones judged combed (filtered by field)
    int64_t repaired = 0;          // luma samples repaired in the frames written
    std::string error;            // empty when every frame of the input was written
    bool stopped = false;         // a stop was requested, and writing ended before the input did
    bool reader_running = false;  // the input reader is still blocked in a read
};

// Filters every frame of `source` into `sink` in order, `threads` frames at
// once, holding a window of a few frames however long the input is. Reading
// runs on its own thread and conversion and filtering on the workers; the
// calling thread writes. On an error every frame before the one concerned has
// been written (the sink is not finished here). Every frame call has
// `choices`, but for its field mode: `choose` says from the tags its source
// gave whether a frame goes whole, by field or as its picture says (called
// on the workers, when the frame is converted).
// `progress` is called after each frame written, with what became of it. A
// stop requested through `stop` ends writing after the frame being written;
// running out of memory ends it at the first frame that could not be
// filtered, with an error that names it.
struct WrittenFrame {
    int64_t frame = 0;
    FrameTags tags;  // as its source gave them
    RepairCounts repaired;
    FieldDecision fields;  // filtered whole or by field, and why
};
using FrameChooser = std::function<FieldRequest(const FrameTags& tags)>;
using ProgressCall = std::function<void(const WrittenFrame& written)>;
PipelineResult RunPipeline(const FilterHost& host, const FrameCodec& codec, FrameSource& source, FrameSink& sink,
                           int threads, const FrameChoices& choices, const FrameChooser& choose,
                           const ProgressCall& progress,
                           const std::stop_token& stop = {});
