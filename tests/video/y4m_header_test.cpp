/*
 * Feeds header lines to ParseY4mHeader and checks either the Y4mFormat it fills in or the error
 * text it returns, where an empty string means success. Accepted headers also go through LayoutOf,
 * so that the parsed chroma shifts and bit depth are tested together with the frame size that
 * follows from them. The tags after FRAME have a parser of their own, FrameInterlace, which
 * reports an unusable tag as kUnknown instead of as an error.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "video/frame_layout.h"
#include "video/y4m_format.h"

namespace {

struct GoodHeader {
    const char* line;
    int32_t width, height;
    // Powers of two by which chroma is reduced: 1, 1 halves both directions (4:2:0), and 2, 0
    // takes a quarter of the width at full height (4:1:1).
    int shift_x, shift_y;
    bool has_chroma;
    int bit_depth;
    bool full_range;
    // Bytes of all planes together. Chroma sizes round up: 5x3 in 4:2:0 has 15 luma samples and
    // two chroma planes of 3x2, 27 bytes in all. Above 8 bits a sample takes two bytes, so 4x2 in
    // 4:2:0 at 10 bits is (8 + 2 * 2) * 2 = 24.
    size_t frame_bytes;
    Y4mInterlace interlace = Y4mInterlace::kUnknown;
};

TEST(Y4mHeader, ReadsEveryLayoutFfmpegWrites) {
    // Defaults are covered too: without a C tag the layout is 8-bit 4:2:0, unless XYSCSS names
    // another, and without XCOLORRANGE the range is limited.
    const GoodHeader cases[] = {
        {"YUV4MPEG2 W64 H48 F25:1 Ip A1:1 C420jpeg XYSCSS=420JPEG", 64, 48, 1, 1, true, 8, false, 64 * 48 * 3 / 2, Y4mInterlace::kProgressive},
        {"YUV4MPEG2 W5 H3 C420mpeg2", 5, 3, 1, 1, true, 8, false, 15 + 2 * 3 * 2},
        {"YUV4MPEG2 W6 H4 C420paldv It", 6, 4, 1, 1, true, 8, false, 36, Y4mInterlace::kTopFirst},
        {"YUV4MPEG2 W6 H4", 6, 4, 1, 1, true, 8, false, 36},
        {"YUV4MPEG2 W5 H3 C422 XCOLORRANGE=LIMITED", 5, 3, 1, 0, true, 8, false, 15 + 2 * 9},
        {"YUV4MPEG2 W4 H2 C444 Ib XCOLORRANGE=FULL", 4, 2, 0, 0, true, 8, true, 24, Y4mInterlace::kBottomFirst},
        {"YUV4MPEG2 W4 H2 Cmono XCOLORRANGE=FULL", 4, 2, 0, 0, false, 8, true, 8},
        {"YUV4MPEG2 W4 H2 Cmono16", 4, 2, 0, 0, false, 16, false, 16},
        {"YUV4MPEG2 W4 H2 C420p10 XYSCSS=420P10", 4, 2, 1, 1, true, 10, false, 24},
        {"YUV4MPEG2 W4 H2 C422p12 Im", 4, 2, 1, 0, true, 12, false, 32, Y4mInterlace::kMixed},
        {"YUV4MPEG2 W4 H2 C444p16 I?", 4, 2, 0, 0, true, 16, false, 48},
        {"YUV4MPEG2 W4 H2 F30000:1001 XYSCSS=422", 4, 2, 1, 0, true, 8, false, 16},
        // DV's 4:1:1: a chroma sample for every four pixels of a row, the last one partly outside.
        {"YUV4MPEG2 W6 H2 C411 Ib", 6, 2, 2, 0, true, 8, false, 12 + 2 * 2 * 2, Y4mInterlace::kBottomFirst},
    };
    for (const GoodHeader& c : cases) {
        SCOPED_TRACE(c.line);
        Y4mFormat format;
        ASSERT_EQ(ParseY4mHeader(c.line, &format), "");
        EXPECT_EQ(format.width, c.width);
        EXPECT_EQ(format.height, c.height);
        EXPECT_EQ(format.has_chroma, c.has_chroma);
        // The shifts mean nothing without chroma planes, so mono rows leave them unchecked.
        if (c.has_chroma) {
            EXPECT_EQ(format.chroma_shift_x, c.shift_x);
            EXPECT_EQ(format.chroma_shift_y, c.shift_y);
        }
        EXPECT_EQ(format.bit_depth, c.bit_depth);
        EXPECT_EQ(format.full_range, c.full_range);
        // The line is kept word for word, including tags that the other fields do not reflect.
        EXPECT_EQ(format.header_line, c.line);
        EXPECT_EQ(format.interlace, c.interlace);
        EXPECT_EQ(LayoutOf(format).frame_bytes, c.frame_bytes);
    }
}

// The frame rate, for the times of the damage report; one that does not
// parse is no rate, and no reason to refuse the stream.
TEST(Y4mHeader, ReadsTheFrameRateWhenItParses) {
    // An absent rate and an unusable one both read as 0 over 0. F25 is not taken as 25:1, and a
    // bad denominator drops the good numerator too, as F25:x shows.
    const std::tuple<const char*, int64_t, int64_t> cases[] = {
        {"YUV4MPEG2 W4 H2 F30000:1001", 30000, 1001},
        {"YUV4MPEG2 W4 H2 F25:1 It", 25, 1},
        {"YUV4MPEG2 W4 H2", 0, 0},
        {"YUV4MPEG2 W4 H2 F25", 0, 0},
        {"YUV4MPEG2 W4 H2 F0:0", 0, 0},
        {"YUV4MPEG2 W4 H2 F25:x", 0, 0},
    };
    for (const auto& [line, numerator, denominator] : cases) {
        Y4mFormat format;
        ASSERT_EQ(ParseY4mHeader(line, &format), "") << line;
        EXPECT_EQ(format.rate_numerator, numerator) << line;
        EXPECT_EQ(format.rate_denominator, denominator) << line;
    }
}

// Each frame of an Im stream says in its own I tag how it was sampled.
TEST(Y4mHeader, FrameTagsSayWhetherTheFrameIsInterlaced) {
    const std::pair<const char*, Y4mInterlace> cases[] = {
        {"", Y4mInterlace::kUnknown},
        {" Itip", Y4mInterlace::kTopFirst},
        {" ITi?", Y4mInterlace::kTopFirst},
        {" Ibii", Y4mInterlace::kBottomFirst},
        {" XFOO=1 IBip", Y4mInterlace::kBottomFirst},
        {" I1pp", Y4mInterlace::kProgressive},
        {" Itpp", Y4mInterlace::kProgressive},
        {" I3p?", Y4mInterlace::kProgressive},
        {" I2ip", Y4mInterlace::kTopFirst},
        {" It", Y4mInterlace::kUnknown},
        {" Ixip", Y4mInterlace::kUnknown},
        {" Itxp", Y4mInterlace::kUnknown},
        {" Itix", Y4mInterlace::kUnknown},
        {" Itipp", Y4mInterlace::kUnknown},
        {" XItip", Y4mInterlace::kUnknown},
    };
    // The parameters begin with the space that follows FRAME, the form in which ReadY4mFrame hands
    // them over.
    for (const auto& [parameters, interlace] : cases) {
        EXPECT_EQ(FrameInterlace(parameters), interlace) << "'" << parameters << "'";
    }
}

TEST(Y4mHeader, SaysWhatIsWrong) {
    // Each message is a fragment that the error must contain. The size rows probe separate limits:
    // 16385 is one past the widest accepted row, and 8192x8192 has twice the pixels of the
    // 16384x2048 accepted below. Twelve digits still count as a number that is out of bounds,
    // while thirteen are refused as not a number. An overlong tag is quoted only in part, with
    // dots after it.
    const std::pair<std::string, const char*> cases[] = {
        {"", "not a YUV4MPEG2 stream"},
        {"YUV4MPEG W4 H2", "not a YUV4MPEG2 stream"},
        {"YUV4MPEG2W4 H2", "not a YUV4MPEG2 stream"},
        {"YUV4MPEG2 H2", "no width"},
        {"YUV4MPEG2 W4", "no height"},
        {"YUV4MPEG2 Wx H2", "width Wx is not a number"},
        {"YUV4MPEG2 W4 H-2", "height H-2 is not a number"},
        {"YUV4MPEG2 W4  H2", "two spaces"},
        {"YUV4MPEG2 W4 H2 ", "trailing space"},
        {"YUV4MPEG2 W0 H2", "frame size 0x2 is out of bounds"},
        {"YUV4MPEG2 W16385 H2", "out of bounds"},
        {"YUV4MPEG2 W8192 H8192", "out of bounds"},
        {"YUV4MPEG2 W999999999999 H999999999999", "out of bounds"},
        {"YUV4MPEG2 W9999999999999 H2", "not a number"},
        {"YUV4MPEG2 W4 H2 C410", "unsupported format C410"},
        {"YUV4MPEG2 W4 H2 C444alpha", "unsupported format C444alpha"},
        {"YUV4MPEG2 W4 H2 C420p7", "unsupported format"},
        {"YUV4MPEG2 W4 H2 C420p17", "unsupported format"},
        {"YUV4MPEG2 W4 H2 Cmono8x", "unsupported format"},
        {"YUV4MPEG2 W4 H2 XCOLORRANGE=WIDE", "unsupported colour range XCOLORRANGE=WIDE"},
        // Bytes that would not show in a terminal are spelled out.
        {"YUV4MPEG2 W4\r H2", "width W4\\x0d is not a number"},
        {"YUV4MPEG2 W4 H2 C420\r", "malformed header: it has CRLF line ends"},
        {"YUV4MPEG2 W4 H2 Ix", "unsupported interlace tag Ix (Ip progressive, It top field first"},
        {"YUV4MPEG2 W4 H2 I", "unsupported interlace tag I "},
        {"YUV4MPEG2 W4 H2 C420\xff", "unsupported format C420\\xff "},
        {"YUV4MPEG2 W4 H2 C44444444444444444444444444444444444444444444444",
         "unsupported format C4444444444444444444444444444444444444444... "},
    };
    for (const auto& [line, message] : cases) {
        SCOPED_TRACE(line);
        Y4mFormat format;
        // A header that parsed by mistake fails here as well: its empty result contains none of
        // the fragments.
        EXPECT_NE(ParseY4mHeader(line, &format).find(message), std::string::npos)
            << ParseY4mHeader(line, &format);
    }
}

TEST(Y4mHeader, LargestFrameLayoutDoesNotOverflow) {
    Y4mFormat format;
    ASSERT_EQ(ParseY4mHeader("YUV4MPEG2 W16384 H2048 C444p16", &format), "");
    // Three full-size planes of two-byte samples: 33,554,432 pixels * 6 = 201,326,592 bytes.
    EXPECT_EQ(LayoutOf(format).frame_bytes, size_t{16384} * 2048 * 2 * 3);
}

}  // namespace
