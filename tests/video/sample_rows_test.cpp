#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "video/sample_rows.h"
#include "video/sample_scale.h"

namespace {

struct ScaleCase {
    PlaneKind kind;
    int bit_depth;
    bool full_range;
};

std::vector<ScaleCase> EveryScale() {
    std::vector<ScaleCase> cases;
    for (PlaneKind kind : {PlaneKind::kLuma, PlaneKind::kChroma}) {
        for (int bits = 8; bits <= 16; ++bits) {
            for (bool full : {false, true}) cases.push_back({kind, bits, full});
        }
    }
    return cases;
}

std::string Describe(const ScaleCase& c) {
    return std::string(c.kind == PlaneKind::kLuma ? "luma " : "chroma ") + std::to_string(c.bit_depth) + " bits" +
           (c.full_range ? " full" : " limited");
}

// Samples of up to 12 bits (8 and 10 are most footage) are converted by
// arithmetic rather than by looking each up; the line found must give every
// sample's table value.
TEST(SampleRows, ScalesUpTo12BitsAreExactLines) {
    for (const ScaleCase& c : EveryScale()) {
        SCOPED_TRACE(Describe(c));
        const SampleScale scale = MakeSampleScale(c.kind, c.bit_depth, c.full_range);
        if (c.bit_depth <= 12) {
            EXPECT_TRUE(scale.line.exact);
        }
        if (!scale.line.exact) continue;
        for (uint32_t s = 0; s <= scale.top; ++s) ASSERT_EQ(LineValue(scale.line, s), scale.to_yc[s]) << s;
    }
}

// Every kernel set against the plain one: every sample value of every
// scale, then random rows of every width up to a few vectors, at odd
// starts, with words above the bit depth's top among 16-bit samples.
TEST(SampleRows, ValuesMatchThePlainForm) {
    const std::vector<SampleRowKernels> sets = SampleRowKernelSets();
    std::mt19937 random(7);
    for (const ScaleCase& c : EveryScale()) {
        const SampleScale scale = MakeSampleScale(c.kind, c.bit_depth, c.full_range);
        const int bytes = c.bit_depth > 8 ? 2 : 1;
        std::vector<uint8_t> every(scale.to_yc.size() * static_cast<size_t>(bytes));
        for (size_t s = 0; s < scale.to_yc.size(); ++s) {
            every[s * static_cast<size_t>(bytes)] = static_cast<uint8_t>(s & 0xff);
            if (bytes == 2) every[2 * s + 1] = static_cast<uint8_t>(s >> 8);
        }
        for (const SampleRowKernels& set : sets) {
            SCOPED_TRACE(Describe(c) + ", " + set.name);
            std::vector<int16_t> out(scale.to_yc.size());
            set.values(every.data(), bytes, scale.to_yc.size(), scale, out.data());
            ASSERT_EQ(out, scale.to_yc);
            for (size_t width = 0; width <= 70; ++width) {
                const size_t start = width % 4;
                std::vector<uint8_t> row((start + width) * static_cast<size_t>(bytes));
                for (size_t i = 0; i < row.size(); i += static_cast<size_t>(bytes)) {
                    uint32_t v = random() & scale.top;
                    if (bytes == 2 && random() % 64 == 0) v = random() & 0xffff;
                    row[i] = static_cast<uint8_t>(v & 0xff);
                    if (bytes == 2) row[i + 1] = static_cast<uint8_t>(v >> 8);
                }
                const uint8_t* samples = row.data() + start * static_cast<size_t>(bytes);
                std::vector<int16_t> want(width + 1, 0x5a5a);
                std::vector<int16_t> got(width + 1, 0x5a5a);
                sets[0].values(samples, bytes, width, scale, want.data());
                set.values(samples, bytes, width, scale, got.data());
                ASSERT_EQ(got, want) << "width " << width;
            }
        }
    }
}

TEST(SampleRows, PairsMatchThePlainForm) {
    std::mt19937 random(8);
    for (const SampleRowKernels& set : SampleRowKernelSets()) {
        SCOPED_TRACE(set.name);
        for (size_t count = 0; count <= 40; ++count) {
            std::vector<int16_t> cb(count + 1);
            std::vector<int16_t> cr(count + 1);
            for (size_t i = 0; i <= count; ++i) {
                cb[i] = static_cast<int16_t>(random());
                cr[i] = static_cast<int16_t>(random());
            }
            std::vector<uint32_t> want(count + 1, 0xdeadbeef);
            std::vector<uint32_t> got(count + 1, 0xdeadbeef);
            SampleRowKernelSets()[0].pairs(cb.data() + 1, cr.data() + 1, count, want.data());
            set.pairs(cb.data() + 1, cr.data() + 1, count, got.data());
            ASSERT_EQ(got, want) << "count " << count;
        }
    }
}

// Pixel rows of every chroma width (4:4:4, 4:2:2 and 4:2:0, 4:1:1, mono),
// with and without the copy, into rows that start anywhere: the same bytes
// as the plain form, and nothing written past the row.
TEST(SampleRows, PixelRowsMatchThePlainForm) {
    std::mt19937 random(9);
    const SampleRowKernels plain = SampleRowKernelSets()[0];
    for (const SampleRowKernels& set : SampleRowKernelSets()) {
        for (int shift_x = -1; shift_x <= 2; ++shift_x) {
            for (size_t width = 0; width <= 70; ++width) {
                SCOPED_TRACE(std::string(set.name) + ", shift " + std::to_string(shift_x) + ", width " +
                             std::to_string(width));
                const int shift = shift_x < 0 ? 0 : shift_x;
                std::vector<int16_t> y(width + 3);
                for (int16_t& v : y) v = static_cast<int16_t>(random());
                const size_t chroma_width = (width + (1u << shift) - 1) >> shift;
                std::vector<uint32_t> cb_cr(chroma_width + 1);
                for (uint32_t& v : cb_cr) v = static_cast<uint32_t>(random());
                const uint32_t* chroma = shift_x < 0 ? nullptr : cb_cr.data() + 1;
                const size_t skew = width % 3;
                for (bool with_copy : {false, true}) {
                    std::vector<PixelYC> want(width + 4, PixelYC{0x1111, 0x2222, 0x3333});
                    std::vector<PixelYC> got = want;
                    std::vector<PixelYC> copy = want;
                    plain.pixels(y.data() + skew, chroma, width, shift, want.data() + skew, nullptr);
                    set.pixels(y.data() + skew, chroma, width, shift, got.data() + skew,
                               with_copy ? copy.data() + skew : nullptr);
                    ASSERT_EQ(0, std::memcmp(got.data(), want.data(), want.size() * sizeof(PixelYC)));
                    if (with_copy) {
                        ASSERT_EQ(0, std::memcmp(copy.data(), want.data(), want.size() * sizeof(PixelYC)));
                    }
                }
            }
        }
    }
}

// Pixel rows straight from luma samples, for every scale (8-bit lines go
// straight into the pixels, others a piece at a time), every chroma width,
// widths past the pieces: the plain set's bytes, nothing past the row.
TEST(SampleRows, PixelRowsFromSamplesMatchThePlainForm) {
    std::mt19937 random(10);
    const SampleRowKernels plain = SampleRowKernelSets()[0];
    for (const ScaleCase& scale_case : EveryScale()) {
        const SampleScale scale = MakeSampleScale(scale_case.kind, scale_case.bit_depth, scale_case.full_range);
        const int bytes = scale_case.bit_depth > 8 ? 2 : 1;
        for (const SampleRowKernels& set : SampleRowKernelSets()) {
            for (int shift_x = -1; shift_x <= 2; ++shift_x) {
                for (size_t width : {size_t{0}, size_t{1}, size_t{7}, size_t{8}, size_t{15}, size_t{16}, size_t{17},
                                     size_t{63}, size_t{255}, size_t{256}, size_t{257}, size_t{723}}) {
                    SCOPED_TRACE(Describe(scale_case) + ", " + set.name + ", shift " + std::to_string(shift_x) +
                                 ", width " + std::to_string(width));
                    const int shift = shift_x < 0 ? 0 : shift_x;
                    std::vector<uint8_t> row((width + 1) * static_cast<size_t>(bytes));
                    for (size_t i = 0; i < row.size(); i += static_cast<size_t>(bytes)) {
                        uint32_t v = random() & scale.top;
                        if (bytes == 2 && random() % 64 == 0) v = random() & 0xffff;
                        row[i] = static_cast<uint8_t>(v & 0xff);
                        if (bytes == 2) row[i + 1] = static_cast<uint8_t>(v >> 8);
                    }
                    const size_t chroma_width = (width + (1u << shift) - 1) >> shift;
                    std::vector<uint32_t> cb_cr(chroma_width + 1);
                    for (uint32_t& v : cb_cr) v = static_cast<uint32_t>(random());
                    const uint32_t* chroma = shift_x < 0 ? nullptr : cb_cr.data();
                    const uint8_t* samples = row.data() + bytes;
                    std::vector<PixelYC> want(width + 2, PixelYC{0x1111, 0x2222, 0x3333});
                    std::vector<PixelYC> got = want;
                    std::vector<PixelYC> copy = want;
                    plain.luma_pixels(samples, bytes, scale, chroma, width, shift, want.data() + 1, nullptr);
                    set.luma_pixels(samples, bytes, scale, chroma, width, shift, got.data() + 1, copy.data() + 1);
                    ASSERT_EQ(0, std::memcmp(got.data(), want.data(), want.size() * sizeof(PixelYC)));
                    ASSERT_EQ(0, std::memcmp(copy.data(), want.data(), want.size() * sizeof(PixelYC)));
                    // And the plain set's pixels are the table's values.
                    std::vector<int16_t> values(width);
                    plain.values(samples, bytes, width, scale, values.data());
                    for (size_t c = 0; c < width; ++c) ASSERT_EQ(want[c + 1].y, values[c]) << c;
                }
            }
        }
    }
}

#if defined(__SSE2__)
// Every x86 program, the Windows ones too, carries the AVX2 forms: where
// the processor has AVX2 the tests above hold them to the plain forms, and
// they are the ones the conversion uses.
TEST(SampleRows, AVX2FormsAreHeldToThePlainFormWhereTheProcessorHasAVX2) {
    if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "this processor has no AVX2";
    EXPECT_STREQ("avx2", SampleRowKernelSets().back().name);
}
#endif

}  // namespace
