// The vector forms of the pyramid's row steps against the plain ones, on
// random rows of every width up to a few vectors and at every offset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "motion/luma_plane.h"
#include "motion/luma_rows.h"
#include "tools/seeded_random.h"
#include "video/sample_scale.h"

namespace {

// Lumas across the whole 16-bit range, most of them in the picture's.
int16_t RandomLuma(SeededRandom& random) {
    switch (random.Between(0, 4)) {
        case 0: return static_cast<int16_t>(random.Between(-32768, 32767));
        case 1: return static_cast<int16_t>(random.Between(-20, 20));
        case 2: return static_cast<int16_t>(random.Between(4070, 4120));
        default: return static_cast<int16_t>(random.Between(0, 4096));
    }
}

TEST(LumaRows, VectorFormsMatchThePlainOnes) {
    SeededRandom random(33);
    constexpr int32_t kMost = 80;
    for (int round = 0; round < 3000; ++round) {
        const int32_t width = random.Between(0, kMost);
        const int32_t offset = random.Between(0, 17);
        std::vector<PixelYC> pixels(static_cast<size_t>(kMost + 17));
        for (PixelYC& p : pixels) p = {RandomLuma(random), RandomLuma(random), RandomLuma(random)};
        std::vector<uint8_t> rows[3];
        for (auto& row : rows) {
            row.resize(2 * kMost + 2 + 17);
            for (uint8_t& sample : row) sample = static_cast<uint8_t>(random.Between(0, 255));
        }
        std::vector<uint8_t> plain(kMost, 7);
        std::vector<uint8_t> vector(kMost, 7);
        const std::string what = std::string(LumaRowsKind()) + ", width " + std::to_string(width) + ", offset " +
                                 std::to_string(offset);

        LumaRowPlain(pixels.data() + offset, width, plain.data());
        LumaRow(pixels.data() + offset, width, vector.data());
        ASSERT_EQ(plain, vector) << "luma, " << what;

        const uint8_t* a = rows[0].data() + offset;
        const uint8_t* b = rows[1].data() + offset;
        const uint8_t* c = rows[2].data() + offset;
        MedianRowPlain(a, b, c, width, plain.data());
        MedianRow(a, b, c, width, vector.data());
        ASSERT_EQ(plain, vector) << "median, " << what;

        HalveRowPlain(a, b, width, plain.data());
        HalveRow(a, b, width, vector.data());
        ASSERT_EQ(plain, vector) << "halving, " << what;
    }
}

// The search luma of a host's samples: the maps of every depth and range a
// host makes take the arithmetic, and give their tables' values for every
// sample; the vector form gives the plain one's bytes on random rows of
// every width and offset, in samples of one byte and of two.
TEST(SearchLumaMap, ArithmeticGivesTheTableAtEveryDepthAndRange) {
    SeededRandom random(34);
    for (const int depth : {8, 9, 10, 12, 14, 16}) {
        for (const bool full : {false, true}) {
            const SearchLumaMap map = MakeSearchLumaMap(MakeSampleScale(PlaneKind::kLuma, depth, full).to_yc);
            const std::string what = std::to_string(depth) + " bits, " + (full ? "full" : "limited") + " range";
            ASSERT_TRUE(map.linear) << what;
            for (size_t sample = 0; sample < map.table.size(); ++sample) {
                ASSERT_EQ(map.Linear(static_cast<uint32_t>(sample)), map.table[sample]) << what << ", " << sample;
            }
            const int bytes = depth > 8 ? 2 : 1;
            constexpr int32_t kMost = 100;
            for (int round = 0; round < 400; ++round) {
                const int32_t width = random.Between(0, kMost);
                const int32_t offset = random.Between(0, 33);
                std::vector<uint8_t> row(static_cast<size_t>(bytes) * (kMost + 33));
                for (uint8_t& byte : row) byte = static_cast<uint8_t>(random.Between(0, 255));
                if (bytes == 2 && random.Between(0, 1) != 0) {
                    // Mostly samples the depth can hold, some just past its white.
                    for (size_t i = 1; i < row.size(); i += 2) row[i] = static_cast<uint8_t>(row[i] >> (16 - depth));
                }
                std::vector<uint8_t> plain(kMost, 7);
                std::vector<uint8_t> vector(kMost, 7);
                const uint8_t* samples = row.data() + offset;
                const std::string where = std::string(SampleLumaRowKind()) + ", " + what + ", width " +
                                          std::to_string(width) + ", offset " + std::to_string(offset);
                SampleLumaRowPlain(samples, bytes, map, width, plain.data());
                SampleLumaRow(samples, bytes, map, width, vector.data());
                ASSERT_EQ(plain, vector) << where;
                // The median of three rows, the others shifted copies of this one.
                const uint8_t* above = row.data() + random.Between(0, 33);
                const uint8_t* below = row.data() + random.Between(0, 33);
                MedianSampleLumaRowPlain(above, samples, below, bytes, map, width, plain.data());
                MedianSampleLumaRow(above, samples, below, bytes, map, width, vector.data());
                ASSERT_EQ(plain, vector) << "median, " << where;
            }
        }
    }
}

// Tables the arithmetic cannot give are looked up, never computed wrongly:
// one that falls somewhere, steps no line can follow, and a products too
// large for 32 bits; a flat table and a single step still fit.
TEST(SearchLumaMap, TablesTheArithmeticCannotGiveAreLookedUp) {
    struct Case {
        const char* name;
        std::vector<uint8_t> table;
        bool linear;
    };
    std::vector<Case> cases;
    std::vector<uint8_t> rising(256);
    for (size_t i = 0; i < rising.size(); ++i) rising[i] = static_cast<uint8_t>(i);
    cases.push_back({"identity", rising, true});
    std::vector<uint8_t> falling = rising;
    falling[100] = 98;
    cases.push_back({"falls once", falling, false});
    std::vector<uint8_t> curve(256);
    for (size_t i = 0; i < curve.size(); ++i) curve[i] = static_cast<uint8_t>(i * i / 255);
    cases.push_back({"square curve", curve, false});
    cases.push_back({"flat", std::vector<uint8_t>(256, 40), true});
    std::vector<uint8_t> step(65536, 0);
    std::fill(step.begin() + 30000, step.end(), uint8_t{255});
    cases.push_back({"one step to white", step, true});
    std::vector<uint8_t> wide(65536);
    for (size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<uint8_t>(i * 3 / 770);
    cases.push_back({"slow rise over 16 bits", wide, true});
    SeededRandom random(35);
    std::vector<uint8_t> bumpy(1024);
    int value = 0;
    for (uint8_t& v : bumpy) v = static_cast<uint8_t>(value = std::min(255, value + random.Between(0, 1) * random.Between(0, 3)));
    cases.push_back({"random rises", bumpy, false});
    for (const Case& c : cases) {
        SearchLumaMap map;
        map.table = c.table;
        FitSearchLuma(&map);
        EXPECT_EQ(map.linear, c.linear) << c.name;
        std::vector<uint8_t> samples(2 * c.table.size());
        for (size_t i = 0; i < c.table.size(); ++i) {
            samples[2 * i] = static_cast<uint8_t>(i);
            samples[2 * i + 1] = static_cast<uint8_t>(i >> 8);
        }
        const int bytes = c.table.size() > 256 ? 2 : 1;
        if (bytes == 1) samples.assign(c.table.begin(), c.table.end()), std::iota(samples.begin(), samples.end(), 0);
        std::vector<uint8_t> out(c.table.size());
        SampleLumaRow(samples.data(), bytes, map, static_cast<int32_t>(out.size()), out.data());
        EXPECT_EQ(out, c.table) << c.name;
    }
}

// A pyramid built in one pass down the rows holds what building each plane
// from the one before gives, margins included: odd and even sizes, one row
// or column, despiked or not, from pixels and from samples.
TEST(LumaLevels, OnePassDownTheRowsAsPlaneByPlane) {
    SeededRandom random(36);
    const SearchLumaMap map = MakeSearchLumaMap(MakeSampleScale(PlaneKind::kLuma, 8, false).to_yc);
    for (int round = 0; round < 300; ++round) {
        const int32_t width = random.Between(1, 70);
        const int32_t height = random.Between(1, 50);
        const int32_t count = random.Between(1, 4);
        const bool despike = random.Between(0, 1) != 0;
        std::vector<int32_t> margins(static_cast<size_t>(count));
        for (int32_t& m : margins) m = random.Between(1, 6);
        std::vector<uint8_t> samples(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (uint8_t& sample : samples) sample = static_cast<uint8_t>(random.Between(0, 255));
        std::vector<PixelYC> pixels(samples.size());
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = {static_cast<int16_t>(16 * samples[i] + random.Between(0, 15)), 0, 0};
        for (const bool from_samples : {false, true}) {
            const LumaSource source = from_samples ? LumaSource{nullptr, samples.data(), width, 1, &map}
                                                   : LumaSource::Pixels(pixels.data(), width);
            std::vector<LumaPlane> each(static_cast<size_t>(count));
            BuildLumaPlane(source, width, height, despike, margins[0], &each[0]);
            for (int32_t l = 1; l < count; ++l) HalveLumaPlane(each[l - 1], margins[l], &each[l]);
            std::vector<LumaPlane> together(static_cast<size_t>(count));
            BuildLumaLevels(source, width, height, despike, margins.data(), count, together.data());
            for (int32_t l = 0; l < count; ++l) {
                ASSERT_EQ(together[l].samples, each[l].samples)
                    << width << " x " << height << ", level " << l << (despike ? ", despiked" : "")
                    << (from_samples ? ", from samples" : ", from pixels");
            }
        }
    }
}

}  // namespace
