// The vector SAD kernel against the plain one on random blocks of every
// shape the search can ask for, and then some.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "motion/block_sad.h"
#include "tools/seeded_random.h"

namespace {

// Random samples with extreme ones now and then, so that every difference up to 255 occurs.
void FillWithExtremes(SeededRandom& random, std::vector<uint8_t>* a, std::vector<uint8_t>* b) {
    // Uniform bytes alone would give a difference of 255 for just 2 of 65536 value pairs, so some
    // samples are forced to 0 or 255.
    for (auto* plane : {a, b}) {
        for (uint8_t& sample : *plane) {
            sample = static_cast<uint8_t>(random.Between(0, 9) == 0 ? 255 * random.Between(0, 1)
                                                                    : random.Between(0, 255));
        }
    }
}

TEST(BlockSad, VectorFormMatchesThePlainOneOnRandomBlocks) {
    SeededRandom random(15);
    std::vector<uint8_t> a(80 * 80);
    std::vector<uint8_t> b(80 * 80);
    for (int round = 0; round < 4000; ++round) {
        FillWithExtremes(random, &a, &b);
        // A width of 16 is drawn far more often than the other widths, which range from 1 to 40.
        const int32_t width = random.Between(0, 3) == 0 ? 16 : random.Between(1, 40);
        const int32_t height = random.Between(1, 40);
        // Now and then the first block's rows side by side.
        const ptrdiff_t a_stride = random.Between(0, 3) == 0 ? width : random.Between(width, 80);
        const ptrdiff_t b_stride = random.Between(width, 80);
        // The start varies within the first row only. The furthest read ends at (80 - width) + 39
        // * 80 + width = 3200, well inside the 6400 samples.
        const uint8_t* pa = a.data() + random.Between(0, 80 - width);
        const uint8_t* pb = b.data() + random.Between(0, 80 - width);
        const uint32_t sad = BlockSadPlain(pa, a_stride, pb, b_stride, width, height);
        ASSERT_EQ(BlockSad(pa, a_stride, pb, b_stride, width, height), sad)
            << BlockSadKind() << ", " << width << " x " << height << ", strides " << a_stride << " and " << b_stride;
        // A limit below, at and above the sum: exact up to the limit, above it beyond.
        const uint32_t limit = static_cast<uint32_t>(random.Between(0, 2)) + sad - std::min<uint32_t>(sad, 1) -
                               (random.Between(0, 1) != 0 ? std::min<uint32_t>(sad / 2, 1000) : 0);
        // For a sum of 1000 the limit is 999 to 1001, or 499 to 501 with half the sum taken off. A
        // sum of 0 gives 0 to 2, because both subtractions are then 0 and the unsigned value
        // cannot wrap.
        const uint32_t below = BlockSadBelow(pa, a_stride, pb, b_stride, width, height, limit);
        if (sad <= limit) {
            ASSERT_EQ(below, sad) << width << " x " << height << ", limit " << limit;
        } else {
            // Beyond the limit any larger value will do; it need not be the true sum.
            ASSERT_GT(below, limit) << width << " x " << height << ", sum " << sad;
        }
    }
}

TEST(BlockSad, RowOfBlocksMatchesEachBlockOnItsOwn) {
    SeededRandom random(16);
    std::vector<uint8_t> a(200 * 40);
    std::vector<uint8_t> b(200 * 40);
    for (int round = 0; round < 300; ++round) {
        for (auto* plane : {&a, &b}) {
            for (uint8_t& sample : *plane) sample = static_cast<uint8_t>(random.Between(0, 255));
        }
        const int32_t block = random.Between(0, 1) != 0 ? 16 : random.Between(1, 24);
        const int32_t width = random.Between(1, 180);
        const int32_t height = random.Between(1, 33);
        // Both planes share one stride. The furthest read, 3 + 32 * 200 + 180 = 6583, stays inside
        // the 8000 samples.
        const ptrdiff_t stride = random.Between(width, 200);
        // Rounded up, so that a cut last block has its own sum: width 50 with blocks of 16 gives 4
        // sums, the last over min(16, 50 - 48) = 2 columns.
        std::vector<uint32_t> sads(static_cast<size_t>((width + block - 1) / block));
        BlockRowSads(a.data(), stride, b.data() + 3, stride, width, height, block, sads.data());
        for (size_t i = 0; i < sads.size(); ++i) {
            const int32_t x = static_cast<int32_t>(i) * block;
            ASSERT_EQ(sads[i], BlockSadPlain(a.data() + x, stride, b.data() + 3 + x, stride,
                                             std::min(block, width - x), height))
                << "block " << i << " of " << block << " in " << width << " x " << height;
        }
    }
}

TEST(BlockSad, ManyCandidatesAtOnceMatchEachOnItsOwn) {
    SeededRandom random(17);
    std::vector<uint8_t> a(80 * 80);
    std::vector<uint8_t> b(80 * 80);
    for (int round = 0; round < 2000; ++round) {
        FillWithExtremes(random, &a, &b);
        const int32_t width = random.Between(0, 2) != 0 ? 16 : random.Between(1, 40);
        const int32_t height = random.Between(1, 33);
        const int32_t count = random.Between(1, 9);
        const ptrdiff_t a_stride = random.Between(width, 80);
        const ptrdiff_t b_stride = random.Between(width, 80);
        const uint8_t* pa = a.data() + random.Between(0, 80 - width);
        std::vector<const uint8_t*> candidates;
        for (int32_t k = 0; k < count; ++k) {
            // The product is halved after the multiplication, so a candidate need not start on a
            // whole number of rows: a stride of 41 times 3 gives 61. At the largest height, 33,
            // the furthest read ends at 80 + 80 * 47 / 2 + 32 * 80 = 4520 of 6400.
            candidates.push_back(b.data() + random.Between(0, 80 - width) + b_stride * random.Between(0, 80 - height) / 2);
        }
        // Both results start at 7, so an entry that just one form leaves unwritten differs from
        // the other's sum, unless that sum happens to be 7.
        std::vector<uint32_t> plain(static_cast<size_t>(count), 7);
        std::vector<uint32_t> vector(static_cast<size_t>(count), 7);
        BlockSadsPlain(pa, a_stride, candidates.data(), b_stride, width, height, count, plain.data());
        BlockSads(pa, a_stride, candidates.data(), b_stride, width, height, count, vector.data());
        ASSERT_EQ(plain, vector) << BlockSadKind() << ", " << count << " of " << width << " x " << height
                                 << ", strides " << a_stride << " and " << b_stride;
    }
}

// The sum is 1044480, more than the random blocks of at most 40 x 40 can reach. One row adds
// 16320, so a 16-bit total would already overflow in the fifth row.
TEST(BlockSad, LargestBlockSumsExactly) {
    std::vector<uint8_t> white(64 * 64, 255);
    std::vector<uint8_t> black(64 * 64, 0);
    EXPECT_EQ(BlockSad(white.data(), 64, black.data(), 64, 64, 64), 64u * 64u * 255u);
}

}  // namespace
