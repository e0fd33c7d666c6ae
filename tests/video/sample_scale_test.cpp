/*
 * Pins the mapping between plane samples and the 16-bit filter scale in both directions, for luma
 * and chroma. Known pairs fix black and neutral chroma at 0 and white at 4096. A sweep then checks
 * that codes of 8 to 12 bits come back unchanged, and a last test feeds in values far off the
 * scale.
 */
#include <gtest/gtest.h>

#include "video/sample_scale.h"

namespace {

struct Anchor {
    PlaneKind kind;
    int bit_depth;
    bool full_range;
    uint32_t sample;
    int16_t yc;
};

TEST(SampleScale, MapsBlackWhiteAndNeutralOntoTheFilterScale) {
    // Limited 8-bit luma spans 219 codes, so sample 0 gives (0 - 16) * 4096 / 219 = -299.25, held
    // as -299.
    const Anchor cases[] = {
        {PlaneKind::kLuma, 8, false, 16, 0},       {PlaneKind::kLuma, 8, false, 235, 4096},
        {PlaneKind::kLuma, 8, true, 0, 0},         {PlaneKind::kLuma, 8, true, 255, 4096},
        {PlaneKind::kLuma, 10, false, 64, 0},      {PlaneKind::kLuma, 10, false, 940, 4096},
        {PlaneKind::kLuma, 16, true, 65535, 4096}, {PlaneKind::kLuma, 16, false, 4096, 0},
        {PlaneKind::kChroma, 8, false, 128, 0},    {PlaneKind::kChroma, 8, false, 16, -2048},
        {PlaneKind::kChroma, 8, false, 240, 2048}, {PlaneKind::kChroma, 12, false, 2048, 0},
        {PlaneKind::kChroma, 16, false, 61440, 2048},
        // Below black stays below black, for the filter to see as it is.
        {PlaneKind::kLuma, 8, false, 0, -299},
    };
    for (const Anchor& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bit_depth << " bits, sample " << c.sample);
        const SampleScale scale = MakeSampleScale(c.kind, c.bit_depth, c.full_range);
        EXPECT_EQ(scale.ToYC(c.sample), c.yc);
        EXPECT_EQ(scale.FromYC(c.yc), c.sample);
    }
}

TEST(SampleScale, EverySampleSurvivesTheRoundTripUpTo12Bits) {
    for (PlaneKind kind : {PlaneKind::kLuma, PlaneKind::kChroma}) {
        // Full-range luma at 12 bits has 4096 codes for the values 0 to 4096; at 13 bits codes
        // would have to share values.
        for (int bits = 8; bits <= 12; ++bits) {
            for (bool full : {false, true}) {
                const SampleScale scale = MakeSampleScale(kind, bits, full);
                for (uint32_t v = 0; v < (1u << bits); ++v) {
                    ASSERT_EQ(scale.FromYC(scale.ToYC(v)), v) << bits << " bits, full " << full;
                }
            }
        }
    }
}

TEST(SampleScale, ClampsWhatTheBitDepthCannotHold) {
    const SampleScale scale = MakeSampleScale(PlaneKind::kLuma, 10, false);
    // The clamp is to the code range, 0 to 1023, not to black and white at 64 and 940.
    EXPECT_EQ(scale.FromYC(-30000), 0);
    EXPECT_EQ(scale.FromYC(30000), 1023);
}

}  // namespace
