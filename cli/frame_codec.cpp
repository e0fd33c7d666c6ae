#include "cli/frame_codec.h"

#include <memory>

#include "video/frame_layout.h"
#include "video/picture_conversion.h"
#include "video/raw_frame.h"
#include "video/y4m_writer.h"

FrameCodec Y4mCodec(const Y4mFormat& format) {
    const FrameLayout layout = LayoutOf(format);
    auto scales = std::make_shared<const FrameScales>(MakeFrameScales(format));
    FrameCodec codec;
    codec.width = format.width;
    codec.height = format.height;
    codec.frame_bytes = layout.frame_bytes;
    codec.read = [layout](const ByteSource& source, uint8_t* samples) {
        return ReadY4mFrame(source, samples, layout.frame_bytes);
    };
    codec.to_picture = [layout, scales](const uint8_t* samples, PixelYC* picture, PixelYC* copy) {
        SamplesToPicture(layout, *scales, samples, picture, copy);
    };
    codec.store = [layout, scales](const PixelYC* original, const PixelYC* filtered, uint8_t* samples,
                                   int32_t row_begin, int32_t row_end) {
        StoreChangedSamples(layout, *scales, original, filtered, samples, row_begin, row_end);
    };
    codec.write = [bytes = layout.frame_bytes](std::FILE* output, const std::string& parameters,
                                               const uint8_t* samples) {
        return WriteY4mFrame(output, parameters, samples, bytes);
    };
    return codec;
}

FrameCodec RawCodec(int32_t width, int32_t height) {
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    FrameCodec codec;
    codec.width = width;
    codec.height = height;
    codec.frame_bytes = pixels * kRawBytesPerPixel;
    codec.read = [bytes = codec.frame_bytes](const ByteSource& source, uint8_t* samples) {
        FrameReadResult result;
        const size_t got = ReadFully(source, samples, bytes);
        if (got == bytes) {
            result.status = FrameRead::kFrame;
        } else if (got > 0) {
            result.status = FrameRead::kTruncated;
            result.message = "the input ends inside the frame (" + std::to_string(got) + " of " +
                             std::to_string(bytes) + " bytes)";
        }
        return result;
    };
    codec.to_picture = [pixels](const uint8_t* samples, PixelYC* picture, PixelYC* copy) {
        RawToPicture(samples, pixels, picture);
        RawToPicture(samples, pixels, copy);
    };
    codec.store = [width](const PixelYC*, const PixelYC* filtered, uint8_t* samples, int32_t row_begin,
                          int32_t row_end) {
        const size_t first = static_cast<size_t>(row_begin) * static_cast<size_t>(width);
        const size_t count = static_cast<size_t>(row_end - row_begin) * static_cast<size_t>(width);
        PictureToRaw(filtered + first, count, samples + first * kRawBytesPerPixel);
    };
    codec.write = [bytes = codec.frame_bytes](std::FILE* output, const std::string&, const uint8_t* samples) {
        return std::fwrite(samples, 1, bytes, output) == bytes;
    };
    return codec;
}
