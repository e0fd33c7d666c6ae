/*
 * Checks the way from a frame's raw sample bytes to a picture of PixelYC and back. A header string
 * gives a format, the format gives a layout and scales, and SamplesToPicture uses these to fill
 * the picture; StoreChangedSamples then compares an original picture with a filtered one and
 * writes the differences into a buffer that already holds the input samples. That buffer has to
 * start as a copy of the input, since samples of unchanged pixels are expected to keep their
 * bytes. Random input comes from fixed seeds, so a failure repeats.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "video/frame_layout.h"
#include "video/picture_conversion.h"
#include "video/y4m_format.h"

namespace {

// An empty string from the parser means success. The check is an EXPECT, which a function
// returning a value can use, so after a bad header the test runs on with whatever format was left.
Y4mFormat FormatOf(const std::string& header) {
    Y4mFormat format;
    EXPECT_EQ(ParseY4mHeader(header, &format), "");
    return format;
}

// Draws one value per sample, masked to the bit depth, and stores two-byte samples low byte first.
// At 10 bits the mask is 0x3ff, and a value of 0x2a5 becomes the bytes a5, 02. The same layout,
// depth and seed give the same bytes.
std::vector<uint8_t> RandomSamples(const FrameLayout& layout, int bit_depth, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> samples(layout.frame_bytes);
    for (size_t i = 0; i < samples.size(); i += layout.bytes_per_sample) {
        const uint32_t v = random() & ((1u << bit_depth) - 1);
        samples[i] = static_cast<uint8_t>(v & 0xff);
        if (layout.bytes_per_sample == 2) samples[i + 1] = static_cast<uint8_t>(v >> 8);
    }
    return samples;
}

// Between them these cover one-byte and two-byte samples, limited and full range, chroma shared
// across and down in different ways, and mono, which has no chroma planes. A test looping over
// them must check has_chroma before it reads chroma.
const char* const kFormats[] = {
    "C420jpeg", "C420mpeg2 XCOLORRANGE=FULL", "C422", "C444", "Cmono",
    "C420p10", "C422p12 XCOLORRANGE=FULL", "C444p14", "C420p16", "Cmono16", "C444p9", "C411",
};

// A 7x5 frame of random samples (odd, so that the last chroma samples cover
// partial blocks) and the picture the filter would get from it.
struct RandomFrame {
    RandomFrame(const char* colour, unsigned seed)
        : format(FormatOf(std::string("YUV4MPEG2 W7 H5 ") + colour)),
          layout(LayoutOf(format)),
          scales(MakeFrameScales(format)),
          samples(RandomSamples(layout, format.bit_depth, seed)),
          picture(35) {
        SamplesToPicture(layout, scales, samples.data(), picture.data());
    }
    // Members are initialised in the order declared here, and each initialiser uses the ones
    // before it: layout and scales need format, and samples needs layout and format. Reordering
    // these lines would make the constructor read members that are not yet set.
    Y4mFormat format;
    FrameLayout layout;
    FrameScales scales;
    std::vector<uint8_t> samples;
    std::vector<PixelYC> picture;
};

// Every pixel of pictures of many widths (below, at and past the vector
// widths, odd ones) and heights, whole and by field, in every format, holds
// the table's values of its luma sample and of the chroma samples its row
// takes; 16-bit words above the bit depth's top among them.
TEST(PictureConversion, EveryPixelHoldsItsSamplesValues) {
    const int32_t sizes[][2] = {{1, 1}, {2, 2}, {7, 5}, {16, 4}, {17, 6}, {33, 10}, {37, 13}, {64, 9}, {70, 3}};
    std::mt19937 random(11);
    for (const char* colour : kFormats) {
        // One set of scales from a 1x1 header serves all the sizes below, so the values must
        // depend on the colour format and not on width or height.
        const FrameScales scales = MakeFrameScales(FormatOf(std::string("YUV4MPEG2 W1 H1 ") + colour));
        for (const auto& size : sizes) {
            for (const ChromaRows rows : {ChromaRows::kFrame, ChromaRows::kFields}) {
                const std::string header = "YUV4MPEG2 W" + std::to_string(size[0]) + " H" + std::to_string(size[1]) + " " + colour;
                SCOPED_TRACE(header + (rows == ChromaRows::kFields ? ", by field" : ""));
                const Y4mFormat format = FormatOf(header);
                const FrameLayout layout = LayoutOf(format);
                std::vector<uint8_t> samples = RandomSamples(layout, format.bit_depth, random());
                if (layout.bytes_per_sample == 2) {
                    // Index 1 is the high byte of the first sample and the step is 14 bytes, so
                    // every seventh sample gets a random high byte. At 10 bits that can lift a
                    // sample well past 1023, and the conversion must still agree with ToYC there.
                    for (size_t i = 1; i < samples.size(); i += 2 * 7) samples[i] = static_cast<uint8_t>(random());
                }
                // Reads one sample straight from the bytes, apart from the conversion under test.
                // The planes lie one after another: luma, Cb, Cr. For a 7x5 C420p10 frame luma
                // takes 70 bytes and each 4x3 chroma plane 24, so Cr starts at 94 and its row 1,
                // column 2 is at 94 + (4 + 2) * 2 = 106.
                const auto sample = [&](int plane, int32_t row, int32_t column) {
                    const int32_t plane_width = plane == 0 ? layout.width : layout.chroma_width;
                    const size_t first = plane == 0 ? 0 : layout.luma_bytes + static_cast<size_t>(plane - 1) * layout.chroma_bytes;
                    const size_t at = first + (static_cast<size_t>(row) * static_cast<size_t>(plane_width) +
                                               static_cast<size_t>(column)) * layout.bytes_per_sample;
                    return layout.bytes_per_sample == 1 ? uint32_t{samples[at]}
                                                        : uint32_t{samples[at]} | (uint32_t{samples[at + 1]} << 8);
                };
                const size_t pixels = static_cast<size_t>(layout.width) * static_cast<size_t>(layout.height);
                std::vector<PixelYC> picture(pixels);
                std::vector<PixelYC> copy(pixels);
                SamplesToPicture(layout, scales, samples.data(), picture.data(), copy.data(), rows);
                // Both outputs come from the same call. Once they are known to be equal, checking
                // picture alone below covers copy too.
                ASSERT_EQ(0, std::memcmp(picture.data(), copy.data(), pixels * sizeof(PixelYC)));
                for (int32_t r = 0; r < layout.height; ++r) {
                    for (int32_t c = 0; c < layout.width; ++c) {
                        const PixelYC& p = picture[static_cast<size_t>(r * layout.width + c)];
                        ASSERT_EQ(p.y, scales.luma.ToYC(sample(0, r, c))) << r << ", " << c;
                        // Mono pixels get zero chroma. The loop must go on to the next pixel here,
                        // as there are no chroma planes for sample() to read.
                        if (!format.has_chroma) {
                            ASSERT_EQ(p.cb, 0);
                            ASSERT_EQ(p.cr, 0);
                            continue;
                        }
                        // The row goes through ChromaRowOf because it depends on rows: by field,
                        // row 1 of a 4:2:0 picture takes chroma row 1, where by frame it shares
                        // row 0. The column is a plain shift, so in 4:1:1 column 6 takes chroma
                        // column 6 >> 2 = 1.
                        const int32_t cy = ChromaRowOf(r, layout.height, layout.chroma_shift_y, rows);
                        const int32_t cx = c >> layout.chroma_shift_x;
                        ASSERT_EQ(p.cb, scales.chroma.ToYC(sample(1, cy, cx))) << r << ", " << c;
                        ASSERT_EQ(p.cr, scales.chroma.ToYC(sample(2, cy, cx))) << r << ", " << c;
                    }
                }
            }
        }
    }
}

// The same picture is passed as original and as filtered, so no pixel differs and no sample may
// change. Converting back would not be enough for this: at 16 bits several neighbouring samples
// share one picture value, so their low bits survive only if unchanged samples are left as they
// are.
TEST(PictureConversion, UntouchedPicturesGiveBackEverySampleBitForBit) {
    for (const char* colour : kFormats) {
        SCOPED_TRACE(colour);
        const RandomFrame frame(colour, 1);
        std::vector<uint8_t> output = frame.samples;
        StoreChangedSamples(frame.layout, frame.scales, frame.picture.data(), frame.picture.data(),
                            output.data());
        EXPECT_EQ(output, frame.samples);
    }
}

// Fixed numbers pin the scale as well as the sharing. In limited range, luma 16 is 0 and 235 is
// 4096; chroma 128 is 0, 16 and 240 are -2048 and 2048, and 72 is (72 - 128) * 4096 / 224 = -1024.
TEST(PictureConversion, ChromaIsRepeatedToThePixelsThatShareIt) {
    const Y4mFormat format = FormatOf("YUV4MPEG2 W3 H3 C420jpeg");
    const FrameLayout layout = LayoutOf(format);
    // Luma 16..24, Cb plane 2x2, Cr plane 2x2.
    const std::vector<uint8_t> samples = {16, 17, 18, 19, 20, 21, 22, 23, 235,
                                          16, 240, 128, 72, 128, 128, 128, 240};
    std::vector<PixelYC> picture(9);
    SamplesToPicture(layout, MakeFrameScales(format), samples.data(), picture.data());
    EXPECT_EQ(picture[0].y, 0);
    EXPECT_EQ(picture[8].y, 4096);
    // Rows 0 and 1 take the first Cb row (16, 240) and row 2 the second (128, 72). Columns 0 and 1
    // share a sample and column 2 has its own, so the last pixel alone gets -1024.
    const int16_t cb_expected[9] = {-2048, -2048, 2048, -2048, -2048, 2048, 0, 0, -1024};
    const int16_t cr_expected[9] = {0, 0, 0, 0, 0, 0, 0, 0, 2048};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(picture[i].cb, cb_expected[i]) << i;
        EXPECT_EQ(picture[i].cr, cr_expected[i]) << i;
    }
}

// Changes one value of each component in three separate pixels, stores the result over a copy of
// the input, and converts it again to see what reached the samples.
TEST(PictureConversion, OnlyWhatTheFilterChangedIsRewritten) {
    for (const char* colour : kFormats) {
        SCOPED_TRACE(colour);
        const RandomFrame frame(colour, 2);
        const Y4mFormat& format = frame.format;
        const FrameLayout& layout = frame.layout;
        const FrameScales& scales = frame.scales;
        const std::vector<uint8_t>& input = frame.samples;
        const std::vector<PixelYC>& original = frame.picture;

        std::vector<PixelYC> filtered = original;
        filtered[8].y = 1000;   // row 1, column 1
        filtered[34].cb = 500;  // the last pixel: alone in its chroma block for 4:2:0 and 4:2:2
        filtered[0].cr = 300;   // shares its 4:2:0 block with pixels 1, 7 and 8
        std::vector<uint8_t> output = input;
        StoreChangedSamples(layout, scales, original.data(), filtered.data(), output.data());

        std::vector<PixelYC> again(35);
        SamplesToPicture(layout, scales, output.data(), again.data());
        // The stored value is rounded to a sample, so 1000 itself need not come back. In 8-bit
        // limited range it becomes sample 69, which reads as 991; the expected value takes the
        // same round trip.
        EXPECT_EQ(again[8].y, scales.luma.ToYC(scales.luma.FromYC(1000)));
        // Luma: only sample 8 differs from the input.
        for (size_t i = 0; i < 35; ++i) {
            const size_t at = i * layout.bytes_per_sample;
            // Sample 8 is skipped and not required to differ, since the random input may already
            // hold the sample that 1000 rounds to.
            if (i != 8) {
                EXPECT_EQ(output[at], input[at]) << i;
            }
        }
        if (!format.has_chroma) continue;
        const size_t chroma_samples = layout.chroma_bytes / layout.bytes_per_sample;
        const size_t cb_base = layout.luma_bytes / layout.bytes_per_sample;
        size_t changed = 0;
        // Runs over Cb and Cr together, counted in samples and not bytes. One edit in each plane
        // can change at most one sample there, hence the limit of 2; fewer is valid too, because a
        // mean may round back to the sample already stored.
        for (size_t i = 0; i < 2 * chroma_samples; ++i) {
            const size_t at = (cb_base + i) * layout.bytes_per_sample;
            changed += output[at] != input[at] || (layout.bytes_per_sample == 2 && output[at + 1] != input[at + 1]);
        }
        EXPECT_LE(changed, 2u);
        // The Cr sample shared by pixel 0 is the mean of its block, pixel 0 counted as 300.
        int64_t sum = 0;
        int64_t count = 0;
        // Walks the block at the picture's top left corner, which is whole in a 7x5 frame: pixels
        // 0, 1, 7 and 8 in 4:2:0, pixels 0 to 3 in 4:1:1, and pixel 0 alone in 4:4:4.
        for (int32_t r = 0; r < (1 << layout.chroma_shift_y); ++r) {
            for (int32_t c = 0; c < (1 << layout.chroma_shift_x); ++c) {
                sum += filtered[static_cast<size_t>(r * 7 + c)].cr;
                ++count;
            }
        }
        const auto mean = static_cast<int16_t>(std::lround(static_cast<double>(sum) / count));
        EXPECT_EQ(again[0].cr, scales.chroma.ToYC(scales.chroma.FromYC(mean)));
    }
}

// Planes with rows of their own, padded as a frame server pads them: the
// same picture as from the packed samples, the same samples written back,
// and the padding untouched.
TEST(PictureConversion, PlanesWithStridesConvertAsThePackedFrame) {
    constexpr uint8_t kPadding = 0xa5;
    for (const char* colour : kFormats) {
        SCOPED_TRACE(colour);
        const RandomFrame frame(colour, 3);
        const FrameLayout& layout = frame.layout;
        const ReadPlanes packed = PackedPlanes(layout, frame.samples.data());
        const int planes = frame.format.has_chroma ? 3 : 1;
        std::vector<uint8_t> padded[3];
        WritePlanes strided;
        for (int p = 0; p < planes; ++p) {
            const int32_t rows = p == 0 ? layout.height : layout.chroma_height;
            const auto row_bytes = static_cast<size_t>(packed.stride[p]);
            // An odd 13 bytes of padding puts every second row of two-byte samples at an odd
            // offset. A C420p10 luma row has 14 bytes, so its stride is 27 and row 1 starts at
            // byte 27; the conversion must not count on aligned samples.
            strided.stride[p] = static_cast<ptrdiff_t>(row_bytes) + 13;
            padded[p].assign(static_cast<size_t>(strided.stride[p] * rows), kPadding);
            strided.rows[p] = padded[p].data();
            for (int32_t r = 0; r < rows; ++r) {
                std::copy_n(packed.rows[p] + r * packed.stride[p], row_bytes,
                            strided.rows[p] + r * strided.stride[p]);
            }
        }
        // A read-only view of the same memory as strided. The conversion has to come before the
        // store below, which writes into these very planes.
        const ReadPlanes readable{{strided.rows[0], strided.rows[1], strided.rows[2]},
                                  {strided.stride[0], strided.stride[1], strided.stride[2]}};
        std::vector<PixelYC> picture(35);
        std::vector<PixelYC> copy(35);
        SamplesToPicture(layout, frame.scales, readable, picture.data(), copy.data());
        EXPECT_EQ(0, std::memcmp(picture.data(), frame.picture.data(), 35 * sizeof(PixelYC)));
        EXPECT_EQ(0, std::memcmp(copy.data(), frame.picture.data(), 35 * sizeof(PixelYC)));

        std::vector<PixelYC> filtered = frame.picture;
        filtered[8].y = 1000;
        filtered[34].cb = 500;
        filtered[0].cr = 300;
        std::vector<uint8_t> expected = frame.samples;
        // The packed store provides the reference for the strided one, so this test shows that the
        // two agree; whether the packed result is right is checked by the test above.
        StoreChangedSamples(layout, frame.scales, frame.picture.data(), filtered.data(), expected.data());
        StoreChangedSamples(layout, frame.scales, frame.picture.data(), filtered.data(), strided);
        const WritePlanes want = PackedPlanes(layout, expected.data());
        for (int p = 0; p < planes; ++p) {
            const int32_t rows = p == 0 ? layout.height : layout.chroma_height;
            for (int32_t r = 0; r < rows; ++r) {
                const uint8_t* row = strided.rows[p] + r * strided.stride[p];
                EXPECT_EQ(0, std::memcmp(row, want.rows[p] + r * want.stride[p],
                                         static_cast<size_t>(want.stride[p])))
                    << "plane " << p << ", row " << r;
                // Counting starts past the row's own bytes, since a sample byte may happen to
                // equal kPadding. All 13 bytes must still hold it, so a vector write running over
                // the row's end is caught.
                EXPECT_EQ(std::count(row + want.stride[p], row + strided.stride[p], kPadding), 13)
                    << "plane " << p << ", row " << r << ": its padding";
            }
        }
    }
}

}  // namespace

namespace {

// Frames filtered by field take their fields' own chroma rows (even chroma
// rows the top field's, two of its rows each), and the conversion, the swap
// between the two kinds and the way back agree on it; at a height of 4k + 2
// the last row shares the frame's last chroma row.
TEST(PictureConversion, FieldPicturesTakeTheirOwnFieldsChromaRows) {
    struct HeightCase {
        int32_t height;
        std::vector<int32_t> chroma_rows;  // of each pixel row, with the fields' own
    };
    // Four picture rows share two chroma rows: row r takes 2 * (r / 4) + r % 2, held to the last
    // chroma row. At height 7, row 5 takes 2 + 1 = 3 and row 6 takes 2; at height 6 there are just
    // three chroma rows, so row 5 falls back from 3 to 2.
    const HeightCase cases[] = {
        {5, {0, 1, 0, 1, 2}},
        {6, {0, 1, 0, 1, 2, 2}},
        {7, {0, 1, 0, 1, 2, 3, 2}},
        {8, {0, 1, 0, 1, 2, 3, 2, 3}},
    };
    for (const HeightCase& c : cases) {
        SCOPED_TRACE("height " + std::to_string(c.height));
        const Y4mFormat format = FormatOf("YUV4MPEG2 W3 H" + std::to_string(c.height) + " C420jpeg");
        const FrameLayout layout = LayoutOf(format);
        const FrameScales scales = MakeFrameScales(format);
        std::vector<uint8_t> samples = RandomSamples(layout, 8, 3);
        // Each chroma row's samples say which row they are.
        for (int32_t cy = 0; cy < layout.chroma_height; ++cy) {
            for (int32_t cx = 0; cx < layout.chroma_width; ++cx) {
                const size_t at = static_cast<size_t>(cy * layout.chroma_width + cx);
                // Cb rises from 16 and Cr falls from 200, so with at most four chroma rows no
                // value occurs in both planes. Row 2 holds 48 in Cb and 168 in Cr.
                samples[layout.luma_bytes + at] = static_cast<uint8_t>(16 + 16 * cy);
                samples[layout.luma_bytes + layout.chroma_bytes + at] = static_cast<uint8_t>(200 - 16 * cy);
            }
        }
        const size_t pixels = static_cast<size_t>(3 * c.height);
        std::vector<PixelYC> fields(pixels);
        std::vector<PixelYC> copy(pixels);
        std::vector<PixelYC> frame(pixels);
        SamplesToPicture(layout, scales, samples.data(), fields.data(), copy.data(), ChromaRows::kFields);
        SamplesToPicture(layout, scales, samples.data(), frame.data());
        for (int32_t r = 0; r < c.height; ++r) {
            const int32_t cy = c.chroma_rows[static_cast<size_t>(r)];
            EXPECT_EQ(ChromaRowOf(r, c.height, 1, ChromaRows::kFields), cy) << r;
            // Column 0 is checked for Cb and column 2 for Cr, which reaches both chroma columns of
            // a picture three pixels wide.
            EXPECT_EQ(fields[static_cast<size_t>(3 * r)].cb, scales.chroma.to_yc[static_cast<size_t>(16 + 16 * cy)]) << r;
            EXPECT_EQ(fields[static_cast<size_t>(3 * r + 2)].cr, scales.chroma.to_yc[static_cast<size_t>(200 - 16 * cy)])
                << r;
            EXPECT_EQ(fields[static_cast<size_t>(3 * r)].y, frame[static_cast<size_t>(3 * r)].y) << r;
        }
        EXPECT_EQ(std::memcmp(fields.data(), copy.data(), pixels * sizeof(PixelYC)), 0);
        std::vector<PixelYC> swapped(pixels);
        // Going from one kind of chroma rows to the other exchanges the chroma of the middle two
        // rows in each group of four, so the same swap leads back. At height 7, rows 1 and 2 trade
        // places, and so do rows 5 and 6.
        CopySwappingFieldChroma(frame.data(), swapped.data(), 3, c.height);
        EXPECT_EQ(std::memcmp(fields.data(), swapped.data(), pixels * sizeof(PixelYC)), 0);
        SwapFieldChroma(swapped.data(), 3, c.height);
        EXPECT_EQ(std::memcmp(frame.data(), swapped.data(), pixels * sizeof(PixelYC)), 0);

        // A changed pixel's chroma goes back into its own field's chroma row,
        // as the mean of the pixels that share it.
        std::vector<PixelYC> filtered = fields;
        const int32_t last = c.height - 1;
        filtered[static_cast<size_t>(3 * last)].cb = scales.chroma.to_yc[240];
        std::vector<uint8_t> stored = samples;
        // The range 0 to INT32_MAX stands for all rows; the end may lie past the picture's height.
        StoreChangedSamples(layout, scales, fields.data(), filtered.data(), stored.data(), 0, INT32_MAX,
                            ChromaRows::kFields);
        std::vector<uint8_t> expected = samples;
        const int32_t cy = c.chroma_rows[static_cast<size_t>(last)];
        // Two columns of each row that takes chroma row cy share its first sample.
        const int pixels_sharing = 2 * static_cast<int>(std::count(c.chroma_rows.begin(), c.chroma_rows.end(), cy));
        // At height 6 the last row shares chroma row 2 with row 4, so four pixels count: 2048 for
        // the changed one and -1463 (sample 48) for the other three. The sum is -2341.
        const int sum = scales.chroma.to_yc[240] + (pixels_sharing - 1) * scales.chroma.to_yc[static_cast<size_t>(16 + 16 * cy)];
        // Integer division drops the fraction, so half the divisor is first added away from zero
        // to round to nearest. Here (-2341 - 2) / 4 = -585, which is stored as sample 96, the mean
        // of 240 and three times 48.
        const int mean = (sum + (sum >= 0 ? pixels_sharing / 2 : -(pixels_sharing / 2))) / pixels_sharing;
        expected[layout.luma_bytes + static_cast<size_t>(cy * layout.chroma_width)] =
            static_cast<uint8_t>(scales.chroma.FromYC(static_cast<int16_t>(mean)));
        EXPECT_EQ(stored, expected);
    }
}

}  // namespace

// A host that knows which 16-pixel chunks the filter may have changed stores
// only those: the same samples as comparing every chunk, in every format,
// with both kinds of chroma rows, when the map names each changed chunk
// (and some unchanged ones too), whatever the filtered picture holds in the
// chunks it does not name.
TEST(PictureConversion, StoringTheChangedChunksAloneGivesTheSamplesOfAFullCompare) {
    constexpr int32_t kWidth = 53;
    constexpr int32_t kHeight = 37;
    // Rounds up, so the partial chunk at the row's end has an entry: (53 + 15) / 16 = 4, the last
    // one holding 5 pixels.
    constexpr int32_t kChunks = (kWidth + ChangedChunks::kPixels - 1) / ChangedChunks::kPixels;
    for (const char* colour : kFormats) {
        for (const ChromaRows rows : {ChromaRows::kFrame, ChromaRows::kFields}) {
            SCOPED_TRACE(std::string(colour) + (rows == ChromaRows::kFields ? ", field chroma rows" : ""));
            const Y4mFormat format = FormatOf("YUV4MPEG2 W53 H37 " + std::string(colour));
            const FrameLayout layout = LayoutOf(format);
            const FrameScales scales = MakeFrameScales(format);
            for (unsigned seed = 1; seed <= 20; ++seed) {
                const std::vector<uint8_t> input = RandomSamples(layout, format.bit_depth, seed);
                std::vector<PixelYC> original(kWidth * kHeight);
                SamplesToPicture(layout, scales, input.data(), original.data(), nullptr, rows);
                std::mt19937 random(seed);
                std::vector<PixelYC> filtered = original;
                std::vector<uint8_t> chunks(kHeight * kChunks, 0);
                for (int change = 0; change < 12; ++change) {
                    const size_t at = random() % filtered.size();
                    int16_t* const component[3] = {&filtered[at].y, &filtered[at].cb, &filtered[at].cr};
                    *component[random() % 3] = static_cast<int16_t>(random() % 4096);
                    // The map has kChunks entries per pixel row. Pixel 100 is in row 1, column 47,
                    // so its entry is 1 * 4 + 47 / 16 = 6.
                    chunks[at / kWidth * kChunks + at % kWidth / ChangedChunks::kPixels] = 1;
                }
                for (int extra = 0; extra < 5; ++extra) chunks[random() % chunks.size()] = 1;
                const ChangedChunks changed{chunks.data(), kChunks};
                std::vector<PixelYC> sparse = filtered;
                for (size_t i = 0; i < sparse.size(); ++i) {
                    // Noise in the unnamed chunks exposes any use of their filtered pixels. A
                    // 4:2:0 block can have one row in a named chunk and the other in an unnamed
                    // one, so for the results to match, its mean must take the unnamed pixels from
                    // the original.
                    if (!changed.Any(static_cast<int32_t>(i / kWidth), static_cast<int32_t>(i % kWidth) / ChangedChunks::kPixels)) {
                        sparse[i] = PixelYC{static_cast<int16_t>(random()), static_cast<int16_t>(random()),
                                            static_cast<int16_t>(random())};
                    }
                }
                std::vector<uint8_t> compared = input;
                std::vector<uint8_t> mapped = input;
                // Stores in bands of 16 rows, as a caller working piece by piece would. 16 is a
                // multiple of the four rows that a pair of field chroma rows spans, so no shared
                // chroma sample is split between two calls. The last band, 32 to 48, reaches past
                // row 36.
                for (int32_t band = 0; band < kHeight; band += 16) {
                    StoreChangedSamples(layout, scales, original.data(), filtered.data(), compared.data(), band,
                                        band + 16, rows);
                    StoreChangedSamples(layout, scales, original.data(), sparse.data(), mapped.data(), band,
                                        band + 16, rows, &changed);
                }
                ASSERT_EQ(mapped, compared) << "seed " << seed;
                // Without this, a store that wrote nothing would pass the comparison above. In
                // mono formats only the luma edits can make the difference.
                ASSERT_NE(compared, input) << "seed " << seed;
            }
        }
    }
}
