// The motion search takes a Y4M frame's luma from its samples rather than
// from the filter's picture: the pyramids must hold the same bytes, at every
// depth and range, for whole frames and fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/frame_codec.h"
#include "motion/picture_luma.h"
#include "tools/seeded_random.h"
#include "video/y4m_format.h"

namespace {

// Each header goes through one path twice: noise bytes are turned into a picture and reduced to
// pyramids, then the same bytes are reduced directly through luma_source, and the two results are
// compared level by level.
TEST(SearchLuma, FromTheSamplesAsFromThePicture) {
    SeededRandom random(8);
    // Odd sizes exercise the rounding: 37x21 in 4:2:0 has chroma planes of 19x11, and a height of
    // 19 splits into fields of 10 and 9 rows.
    for (const char* header : {"YUV4MPEG2 W37 H21 F25:1 C420jpeg", "YUV4MPEG2 W37 H21 F25:1 C420jpeg XCOLORRANGE=FULL",
                               "YUV4MPEG2 W64 H19 F25:1 C422p10", "YUV4MPEG2 W33 H16 F25:1 C444p16",
                               "YUV4MPEG2 W40 H9 F25:1 Cmono"}) {
        Y4mFormat format;
        ASSERT_EQ(ParseY4mHeader(header, &format), "") << header;
        const FrameCodec codec = Y4mCodec(format);
        ASSERT_TRUE(codec.luma_source) << header;
        std::vector<uint8_t> samples(codec.frame_bytes);
        // Bytes are drawn without regard to depth, so a two-byte C420p10-style sample can exceed
        // 1023; both paths must treat such values alike.
        for (uint8_t& sample : samples) sample = static_cast<uint8_t>(random.Between(0, 255));
        const size_t pixels = static_cast<size_t>(codec.width) * static_cast<size_t>(codec.height);
        std::vector<PixelYC> picture(pixels);
        std::vector<PixelYC> copy(pixels);
        codec.to_picture(samples.data(), picture.data(), copy.data(), ChromaRows::kFrame, {});
        MotionSettings settings;
        settings.coarsest_width = 8;  // a few levels even on these small frames
        for (const bool fields : {false, true}) {
            // Declared inside the loop so that the pass with fields starts with nothing left from
            // the whole-frame pass.
            PictureLuma from_picture;
            PictureLuma from_samples;
            BuildPictureLuma(picture.data(), codec.width, codec.height, fields, settings, &from_picture);
            BuildPictureLuma(codec.luma_source(samples.data()), codec.width, codec.height, fields, settings,
                             &from_samples);
            // Kind 0 is the whole frame, 1 and 2 are fields[0] and fields[1]; all three are
            // compared even when fields is false.
            for (int kind = 0; kind < 3; ++kind) {
                const LumaPyramid& a = kind == 0 ? from_picture.whole : from_picture.fields[kind - 1];
                const LumaPyramid& b = kind == 0 ? from_samples.whole : from_samples.fields[kind - 1];
                // Must stop the test on a mismatch, since the loop below indexes b by the level
                // count of a.
                ASSERT_EQ(a.levels.size(), b.levels.size());
                for (size_t l = 0; l < a.levels.size(); ++l) {
                    EXPECT_EQ(a.levels[l].samples, b.levels[l].samples)
                        << header << (fields ? ", field " : ", whole") << (kind > 0 ? std::to_string(kind - 1) : "")
                        << ", level " << l;
                }
            }
        }
    }
}

}  // namespace
