// The vector SAD kernel against the plain one on random blocks of every
// shape the search can ask for, and then some.
#include <gtest/gtest.h>

#include <vector>

#include "motion/block_sad.h"
#include "tools/seeded_random.h"

namespace {

TEST(BlockSad, VectorFormMatchesThePlainOneOnRandomBlocks) {
    SeededRandom random(15);
    std::vector<uint8_t> a(80 * 80);
    std::vector<uint8_t> b(80 * 80);
    for (int round = 0; round < 4000; ++round) {
        // Extreme samples now and then, so that every difference up to 255 occurs.
        for (auto* plane : {&a, &b}) {
            for (uint8_t& sample : *plane) {
                sample = static_cast<uint8_t>(random.Between(0, 9) == 0 ? 255 * random.Between(0, 1)
                                                                        : random.Between(0, 255));
            }
        }
        const int32_t width = random.Between(0, 3) == 0 ? 16 : random.Between(1, 40);
        const int32_t height = random.Between(1, 40);
        const ptrdiff_t a_stride = random.Between(width, 80);
        const ptrdiff_t b_stride = random.Between(width, 80);
        const uint8_t* pa = a.data() + random.Between(0, 80 - width);
        const uint8_t* pb = b.data() + random.Between(0, 80 - width);
        ASSERT_EQ(BlockSad(pa, a_stride, pb, b_stride, width, height),
                  BlockSadPlain(pa, a_stride, pb, b_stride, width, height))
            << BlockSadKind() << ", " << width << " x " << height << ", strides " << a_stride << " and " << b_stride;
    }
}

TEST(BlockSad, LargestBlockSumsExactly) {
    std::vector<uint8_t> white(64 * 64, 255);
    std::vector<uint8_t> black(64 * 64, 0);
    EXPECT_EQ(BlockSad(white.data(), 64, black.data(), 64, 64, 64), 64u * 64u * 255u);
}

}  // namespace
