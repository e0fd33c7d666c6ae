/*
 * Reads and writes headerless frames of a fixed byte count, so frame boundaries come from counting
 * alone.
 */
#include "video/raw_stream.h"

#include <string>
#include <utility>

#include "video/y4m_reader.h"
#include "video/y4m_stream.h"

RawSource::RawSource(ByteSource input, size_t frame_bytes) : input_(std::move(input)), frame_bytes_(frame_bytes) {}

FrameReadResult RawSource::Read(uint8_t* samples, FrameTags*) {
    FrameReadResult result;
    const size_t got = ReadFully(input_, samples, frame_bytes_);
    // The failure value has the type of a byte count, so it is ruled out before `got` is read as
    // one.
    if (got == kReadFailed) {
        result.status = FrameRead::kFailed;
        result.message = ReadFailure();
    } else if (got == frame_bytes_) {
        result.status = FrameRead::kFrame;
    } else if (got > 0) {
        // With 600-byte frames, 250 bytes are a truncated frame; 0 bytes leave the result as it
        // was made.
        result.status = FrameRead::kTruncated;
        result.message = "the input ends inside the frame (" + std::to_string(got) + " of " +
                         std::to_string(frame_bytes_) + " bytes)";
    }
    return result;
}

RawSink::RawSink(std::FILE* output, size_t frame_bytes) : output_(output), frame_bytes_(frame_bytes) {}

std::string RawSink::Write(const FrameTags&, const uint8_t* samples) {
    return std::fwrite(samples, 1, frame_bytes_, output_) == frame_bytes_ ? std::string() : OutputError();
}

// Data stdio still buffered may fail only here, after each Write succeeded; the stream stays open
// for its owner.
std::string RawSink::Finish() { return std::fflush(output_) == 0 ? std::string() : OutputError(); }
