// The vector forms of the pyramid's row steps against the plain ones, on
// random rows of every width up to a few vectors and at every offset.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "motion/luma_rows.h"
#include "tools/seeded_random.h"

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

}  // namespace
