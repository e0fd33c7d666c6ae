#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "video/byte_source.h"
#include "video/frame_stream.h"

// Headerless frames of raw PixelYC pixels (see raw_frame.h), `frame_bytes` each.
class RawSource : public FrameSource {
public:
    RawSource(ByteSource input, size_t frame_bytes);
    FrameReadResult Read(uint8_t* samples, FrameTags* tags) override;

private:
    ByteSource input_;
    size_t frame_bytes_;
};

// The same into a stdio stream (not owned).
class RawSink : public FrameSink {
public:
    RawSink(std::FILE* output, size_t frame_bytes);
    std::string Write(const FrameTags& tags, const uint8_t* samples) override;
    std::string Finish() override;

private:
    std::FILE* output_;
    size_t frame_bytes_;
};
