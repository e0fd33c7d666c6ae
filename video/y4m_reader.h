#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "video/byte_source.h"
#include "video/y4m_format.h"

// What one attempt to read a frame found.
enum class FrameRead {
    kFrame,      // a complete frame was read
    kEnd,        // the input ended cleanly before a frame
    kTruncated,  // the input ended inside a frame or its frame header
    kMalformed,  // the frame header is not "FRAME"
    kFailed,     // reading failed (a read error, not the end of the input)
};

struct FrameReadResult {
    FrameRead status = FrameRead::kEnd;
    std::string frame_parameters;  // what followed "FRAME" on its line, the space included
    std::string message;           // what is wrong, for kTruncated, kMalformed and kFailed
};

// Longest header line accepted, stream or frame, line end excluded.
inline constexpr size_t kMaxY4mLine = 4096;

// Reads the stream header line. Returns an empty string and fills `format`,
// or a message saying what is wrong.
std::string ReadY4mHeader(const ByteSource& source, Y4mFormat* format);

// Reads one frame of `frame_bytes` bytes, header line included, into `samples`.
FrameReadResult ReadY4mFrame(const ByteSource& source, uint8_t* samples, size_t frame_bytes);

// Reads exactly `size` bytes unless the input ends first; returns the count,
// or kReadFailed when the source failed.
size_t ReadFully(const ByteSource& source, uint8_t* data, size_t size);
