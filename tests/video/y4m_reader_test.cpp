/*
 * Runs the stream reader on bytes held in memory, and checks the conversion between raw 16-bit
 * pixels and PixelYC. A ByteSource is read strictly forward, so each stream test calls
 * ReadY4mHeader first and ReadY4mFrame after it, on the same source. Failures are told apart by
 * status for frames and by message text for headers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "video/raw_frame.h"
#include "video/y4m_reader.h"

namespace {

// The span borrows the string's bytes, so the string must outlive it; a temporary would leave it
// dangling.
std::span<const uint8_t> BytesOf(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(Y4mReader, ReadsFramesWithTheirParametersUntilTheEnd) {
    // A 2x2 frame in 4:4:4 is 12 bytes. No newline follows the samples: the next FRAME starts
    // right after the twelfth byte.
    const std::string stream = "YUV4MPEG2 W2 H2 C444\nFRAME\nabcdefghijklFRAME Ixyz\nABCDEFGHIJKL";
    const ByteSource source = MemorySource(BytesOf(stream));
    Y4mFormat format;
    ASSERT_EQ(ReadY4mHeader(source, &format), "");
    std::vector<uint8_t> frame(12);
    FrameReadResult first = ReadY4mFrame(source, frame.data(), frame.size());
    EXPECT_EQ(first.status, FrameRead::kFrame);
    EXPECT_EQ(first.frame_parameters, "");
    EXPECT_EQ(std::string(frame.begin(), frame.end()), "abcdefghijkl");
    FrameReadResult second = ReadY4mFrame(source, frame.data(), frame.size());
    EXPECT_EQ(second.status, FrameRead::kFrame);
    EXPECT_EQ(second.frame_parameters, " Ixyz");
    // Input that stops exactly between two frames is a normal end, not a truncation.
    EXPECT_EQ(ReadY4mFrame(source, frame.data(), frame.size()).status, FrameRead::kEnd);
}

TEST(Y4mReader, TellsATruncatedFrameFromAMalformedOne) {
    // Truncated means that the bytes were right as far as they went, as with FRA. A wrong marker
    // is malformed even with a whole frame behind it, and so is a long run with no newline.
    const std::pair<std::string, FrameRead> cases[] = {
        {"FRAME\nabc", FrameRead::kTruncated},
        {"FRA", FrameRead::kTruncated},
        {"FRAMES\nabcdefghijkl", FrameRead::kMalformed},
        {"frame\nabcdefghijkl", FrameRead::kMalformed},
        {std::string(5000, 'F'), FrameRead::kMalformed},
    };
    for (const auto& [body, status] : cases) {
        SCOPED_TRACE(body.substr(0, 20));
        const std::string stream = "YUV4MPEG2 W2 H2 C444\n" + body;
        const ByteSource source = MemorySource(BytesOf(stream));
        Y4mFormat format;
        ASSERT_EQ(ReadY4mHeader(source, &format), "");
        std::vector<uint8_t> frame(12);
        const FrameReadResult result = ReadY4mFrame(source, frame.data(), frame.size());
        EXPECT_EQ(result.status, status);
        EXPECT_FALSE(result.message.empty());
    }
}

TEST(Y4mReader, RejectsMissingAndCutHeaders) {
    // The last row has no newline in 5000 bytes, so the length limit must stop the search for the
    // end of the line.
    const std::pair<std::string, const char*> cases[] = {
        {"", "input is empty"},
        {"YUV4MPEG2 W2 H2", "ends inside it"},
        {"\x89PNG\r\n", "not a YUV4MPEG2 stream"},
        {std::string(5000, 'Y'), "longer than"},
    };
    for (const auto& [stream, message] : cases) {
        const ByteSource source = MemorySource(BytesOf(stream));
        Y4mFormat format;
        EXPECT_NE(ReadY4mHeader(source, &format).find(message), std::string::npos) << message;
    }
}

TEST(RawFrame, IsLittleEndianSigned16BitYCbCr) {
    // Low byte first, in the order y, cb, cr: 00 10 is 0x1000 = 4096, 00 f8 is 0xf800 = -2048, and
    // ff 7f is 32767.
    const uint8_t bytes[6] = {0x00, 0x10, 0x00, 0xf8, 0xff, 0x7f};
    PixelYC pixel{};
    RawToPicture(bytes, 1, &pixel);
    EXPECT_EQ(pixel.y, 4096);
    EXPECT_EQ(pixel.cb, -2048);
    EXPECT_EQ(pixel.cr, 32767);
    uint8_t back[6] = {};
    PictureToRaw(&pixel, 1, back);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 6), std::vector<uint8_t>(bytes, bytes + 6));
}

}  // namespace
