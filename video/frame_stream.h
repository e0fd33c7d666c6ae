#pragma once

#include <cstdint>
#include <string>

#include "video/y4m_interlace.h"
#include "video/y4m_reader.h"

// What a source tells of one frame beside its samples.
struct FrameTags {
    std::string parameters;  // Y4M: what followed "FRAME" on its line, the space included
    Y4mInterlace interlace = Y4mInterlace::kUnknown;  // the frame's own field order, where it says one
    double seconds = -1;     // when the frame is shown, from the start of the stream; -1 unknown
    int64_t pts = INT64_MIN;  // media files: the timestamp in the stream's time base
    int64_t duration = 0;     // and how long the frame is shown, in the same units (0 unknown)
};

// Where the pipeline takes its frames from: each frame's samples are the
// frame's planes packed one after the other, as FrameLayout lays them out.
// Read is called on one thread at a time.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    // Reads the next frame into `samples`, its tags into `tags`.
    virtual FrameReadResult Read(uint8_t* samples, FrameTags* tags) = 0;
};

// Where the pipeline puts its frames, in order, from one thread.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    // Writes one frame with the tags its source gave; an empty string, or why
    // the output refused it.
    virtual std::string Write(const FrameTags& tags, const uint8_t* samples) = 0;
    // Ends the output after the last frame written, whether the input ended or
    // the run stopped early: whatever is still buffered goes out, and a file
    // format that closes with an index gets it. An empty string, or why not.
    virtual std::string Finish() = 0;
};
