#pragma once

#include <cstddef>
#include <cstdio>

#include "video/byte_source.h"
#include "video/frame_stream.h"
#include "video/y4m_format.h"

// The frames of a Y4M stream whose header has been read.
class Y4mSource : public FrameSource {
public:
    Y4mSource(ByteSource input, const Y4mFormat& format);
    FrameReadResult Read(uint8_t* samples, FrameTags* tags) override;

private:
    ByteSource input_;
    size_t frame_bytes_;
};

// A Y4M stream into a stdio stream (not owned): the header at once, then
// each frame with its own frame header's parameters.
class Y4mSink : public FrameSink {
public:
    Y4mSink(std::FILE* output, const Y4mFormat& format);
    // Writes the stream header; an empty string, or why the output refused it.
    std::string WriteHeader();
    std::string Write(const FrameTags& tags, const uint8_t* samples) override;
    std::string Finish() override;

private:
    std::FILE* output_;
    const Y4mFormat format_;
    size_t frame_bytes_;
};

// "cannot write the output: " and what errno says.
std::string OutputError();
