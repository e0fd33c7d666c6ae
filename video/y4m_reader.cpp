/*
 * Reads a Y4M stream from a byte source: the stream header line first, then one frame per call,
 * each a text line followed by raw samples. Nothing is buffered between calls, so the source's own
 * position is the only state and the calls must follow the stream's order. Lines are read by a
 * helper that tells a clean end from a cut, and samples by a loop that gathers partial reads.
 */
#include "video/y4m_reader.h"

#include <string_view>

namespace {

enum class LineRead { kLine, kEmpty, kCut, kTooLong, kFailed };

// Reads up to and without the next '\n'. kEmpty: the input ended before any
// byte; kCut: it ended inside the line; kFailed: reading failed.
LineRead ReadLine(const ByteSource& source, std::string* line) {
    line->clear();
    uint8_t byte = 0;
    while (true) {
        // One byte at a time, because the samples start right after the line end: a larger read
        // would swallow some of them with no way to give them back.
        const size_t got = source(&byte, 1);
        if (got == kReadFailed) return LineRead::kFailed;
        if (got != 1) return line->empty() ? LineRead::kEmpty : LineRead::kCut;
        if (byte == '\n') return LineRead::kLine;
        // Tested after the line end, so a line of exactly kMaxY4mLine bytes is still accepted; one
        // more byte is too long.
        if (line->size() == kMaxY4mLine) return LineRead::kTooLong;
        line->push_back(static_cast<char>(byte));
    }
}

}  // namespace

size_t ReadFully(const ByteSource& source, uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const size_t got = source(data + done, size - done);
        // Checked before the addition, since kReadFailed is a marker and not a count.
        if (got == kReadFailed) return kReadFailed;
        if (got == 0) break;
        done += got;
    }
    return done;
}

std::string ReadY4mHeader(const ByteSource& source, Y4mFormat* format) {
    std::string line;
    switch (ReadLine(source, &line)) {
        case LineRead::kEmpty:
            return "missing YUV4MPEG2 header: the input is empty";
        case LineRead::kFailed:
            return ReadFailure();
        case LineRead::kTooLong:
            return "malformed header: longer than " + std::to_string(kMaxY4mLine) + " bytes";
        case LineRead::kCut:
            // A short input without the signature goes on to the parser, which reports that it is
            // not a Y4M stream; that says more than a cut header would.
            if (!std::string_view(line).starts_with(kY4mSignature)) break;
            return "malformed header: the input ends inside it";
        case LineRead::kLine:
            break;
    }
    return ParseY4mHeader(line, format);
}

FrameReadResult ReadY4mFrame(const ByteSource& source, uint8_t* samples, size_t frame_bytes) {
    FrameReadResult result;
    std::string line;
    switch (ReadLine(source, &line)) {
        case LineRead::kEmpty:
            result.status = FrameRead::kEnd;
            return result;
        case LineRead::kCut:
            result.status = FrameRead::kTruncated;
            result.message = "the input ends inside the frame header";
            return result;
        case LineRead::kTooLong:
            result.status = FrameRead::kMalformed;
            result.message = "frame header longer than " + std::to_string(kMaxY4mLine) + " bytes";
            return result;
        case LineRead::kFailed:
            result.status = FrameRead::kFailed;
            result.message = ReadFailure();
            return result;
        case LineRead::kLine:
            break;
    }
    const std::string_view text(line);
    const size_t tag = kY4mFrameTag.size();
    // A carriage return is let through here just so that "FRAME\r" gets the CRLF message; the next
    // test refuses it all the same. "FRAMES" is no frame header.
    const bool is_frame = text.starts_with(kY4mFrameTag) &&
                          (text.size() == tag || text[tag] == ' ' || text[tag] == '\r');
    if (!is_frame || text.ends_with('\r')) {
        result.status = FrameRead::kMalformed;
        result.message = is_frame ? "frame header has a CRLF line end (a carriage return before the line feed)"
                                  : "frame header is not \"FRAME\"";
        return result;
    }
    result.frame_parameters = std::string(text.substr(kY4mFrameTag.size()));
    // A short or failed read can leave samples partly overwritten, so they hold a whole frame only
    // with kFrame.
    const size_t got = ReadFully(source, samples, frame_bytes);
    if (got == kReadFailed) {
        result.status = FrameRead::kFailed;
        result.message = ReadFailure();
        return result;
    }
    if (got != frame_bytes) {
        result.status = FrameRead::kTruncated;
        result.message = "the input ends inside the frame (" + std::to_string(got) + " of " +
                         std::to_string(frame_bytes) + " bytes)";
        return result;
    }
    result.status = FrameRead::kFrame;
    return result;
}
