#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "video/y4m_interlace.h"

// How the samples of one Y4M stream are laid out and what they mean. The
// stream header is kept as read so that the output repeats it field by field.
struct Y4mFormat {
    int32_t width = 0;
    int32_t height = 0;
    int chroma_shift_x = 1;  // log2 of the horizontal chroma subsampling
    int chroma_shift_y = 1;  // log2 of the vertical chroma subsampling
    bool has_chroma = true;  // false for mono
    int bit_depth = 8;       // 8 to 16; above 8, samples are 16-bit little-endian
    bool full_range = false; // XCOLORRANGE=FULL
    Y4mInterlace interlace = Y4mInterlace::kUnknown;  // the I field
    int64_t rate_numerator = 0;  // the F field, frames per second as a fraction; 0 without one
    int64_t rate_denominator = 0;
    std::string header_line; // the stream header without its line end
};

// Largest accepted frame: each side and the area, so that every size derived
// from the geometry fits comfortably in 32-bit pixel counts and 64-bit bytes.
inline constexpr int32_t kMaxFrameSide = 16384;
inline constexpr int64_t kMaxFramePixels = int64_t{1} << 25;

inline constexpr std::string_view kY4mSignature = "YUV4MPEG2";
inline constexpr std::string_view kY4mFrameTag = "FRAME";

// Parses a stream header line (without its line end). Returns an empty string
// and fills `format`, or a message saying what is wrong with the header.
std::string ParseY4mHeader(std::string_view line, Y4mFormat* format);
