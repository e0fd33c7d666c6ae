/*
 * Adapts the Y4M reader and writer to the frame source and sink interfaces, with the frame size
 * worked out once from the format. A sink needs WriteHeader before the first Write, and Finish
 * after the last.
 */
#include "video/y4m_stream.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "video/frame_layout.h"
#include "video/y4m_writer.h"

std::string OutputError() { return std::string("cannot write the output: ") + std::strerror(errno); }

Y4mSource::Y4mSource(ByteSource input, const Y4mFormat& format)
    : input_(std::move(input)), frame_bytes_(LayoutOf(format).frame_bytes) {}

FrameReadResult Y4mSource::Read(uint8_t* samples, FrameTags* tags) {
    FrameReadResult result = ReadY4mFrame(input_, samples, frame_bytes_);
    // Has to come before the move below, which may leave the string empty.
    tags->interlace = FrameInterlace(result.frame_parameters);
    tags->parameters = std::move(result.frame_parameters);
    return result;
}

Y4mSink::Y4mSink(std::FILE* output, const Y4mFormat& format)
    : output_(output), format_(format), frame_bytes_(LayoutOf(format).frame_bytes) {}

std::string Y4mSink::WriteHeader() { return WriteY4mHeader(output_, format_) ? std::string() : OutputError(); }

std::string Y4mSink::Write(const FrameTags& tags, const uint8_t* samples) {
    return WriteY4mFrame(output_, tags.parameters, samples, frame_bytes_) ? std::string() : OutputError();
}

// stdio buffers its writes, so a full disk may come to light only at this flush.
std::string Y4mSink::Finish() { return std::fflush(output_) == 0 ? std::string() : OutputError(); }
