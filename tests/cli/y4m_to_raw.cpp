// y4m_to_raw: writes the frames of a Y4M clip as raw PixelYC frames, the
// pictures rokina hands the filter, so that --raw runs can be fed real clips.
#include <cstdio>
#include <string>
#include <vector>

#include "video/frame_layout.h"
#include "video/picture_conversion.h"
#include "video/raw_frame.h"
#include "video/y4m_reader.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: y4m_to_raw INPUT.y4m OUTPUT.raw (prints WIDTHxHEIGHT)\n", stderr);
        return 2;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    std::FILE* out = std::fopen(argv[2], "wb");
    if (in == nullptr || out == nullptr) {
        std::fputs("y4m_to_raw: cannot open the files\n", stderr);
        return 1;
    }
    const ByteSource source = FileSource(in);
    Y4mFormat format;
    // The header comes first in the stream and fixes the geometry, so it must be read before the
    // layout, the scales and the buffer sizes can be worked out.
    if (const std::string error = ReadY4mHeader(source, &format); !error.empty()) {
        std::fprintf(stderr, "y4m_to_raw: %s\n", error.c_str());
        return 1;
    }
    const FrameLayout layout = LayoutOf(format);
    const FrameScales scales = MakeFrameScales(format);
    const size_t pixels = static_cast<size_t>(format.width) * static_cast<size_t>(format.height);
    // The three buffers are sized once and refilled for each frame, since one header describes the
    // whole clip; raw holds one packed picture of pixels x kRawBytesPerPixel bytes.
    std::vector<uint8_t> samples(layout.frame_bytes);
    std::vector<PixelYC> picture(pixels);
    std::vector<uint8_t> raw(pixels * kRawBytesPerPixel);
    while (ReadY4mFrame(source, samples.data(), samples.size()).status == FrameRead::kFrame) {
        SamplesToPicture(layout, scales, samples.data(), picture.data());
        PictureToRaw(picture.data(), pixels, raw.data());
        if (std::fwrite(raw.data(), 1, raw.size(), out) != raw.size()) return 1;
    }
    std::printf("%dx%d\n", format.width, format.height);
    // fclose writes out what stdio still buffers, so a disk that fills up only at this point still
    // gives exit status 1.
    return std::fclose(out) == 0 ? 0 : 1;
}
