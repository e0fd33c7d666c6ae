#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

// The layout of one YUV4MPEG2 stream: planar frames, luma first, samples of
// more than 8 bits stored as two little-endian bytes.
struct Y4mFormat {
    int width = 0;
    int height = 0;
    int bit_depth = 8;
    int chroma_width = 0;   // 0 for a luma-only (mono) stream
    int chroma_height = 0;
    std::string header;     // the stream header line without its newline

    size_t BytesPerSample() const { return bit_depth > 8 ? 2 : 1; }
    size_t LumaBytes() const {
        return static_cast<size_t>(width) * static_cast<size_t>(height) * BytesPerSample();
    }
    size_t FrameBytes() const {
        return LumaBytes() + 2 * static_cast<size_t>(chroma_width) *
                                 static_cast<size_t>(chroma_height) * BytesPerSample();
    }
    int MaxSample() const { return (1 << bit_depth) - 1; }
};

// Reads and checks the stream header. Returns "" on success, else what is wrong.
std::string ReadY4mHeader(std::istream& in, Y4mFormat& format);

enum class FrameRead { kFrame, kEnd, kError };

// Reads the next frame's samples into `frame` (resized to FrameBytes()).
// kEnd means the stream ended cleanly before a frame; on kError `error` says
// what is wrong with the frame.
FrameRead ReadY4mFrame(std::istream& in, const Y4mFormat& format, std::vector<uint8_t>& frame,
                       std::string& error);

void WriteY4mHeader(std::ostream& out, const Y4mFormat& format);
void WriteY4mFrame(std::ostream& out, const std::vector<uint8_t>& frame);

// An 8-bit luma-only stream with the size, rate and aspect of `format`.
Y4mFormat MonoFormatLike(const Y4mFormat& format);

// Sample access for either sample width.
inline int ReadSample(const uint8_t* plane, size_t index, int bit_depth) {
    if (bit_depth <= 8) return plane[index];
    return plane[2 * index] | (plane[2 * index + 1] << 8);
}
inline void WriteSample(uint8_t* plane, size_t index, int bit_depth, int value) {
    if (bit_depth <= 8) {
        plane[index] = static_cast<uint8_t>(value);
    } else {
        plane[2 * index] = static_cast<uint8_t>(value & 0xff);
        plane[2 * index + 1] = static_cast<uint8_t>(value >> 8);
    }
}
