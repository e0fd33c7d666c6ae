// Pyramids whose planes take their samples from memory lent to them: the
// same planes as on the heap whatever room the memory has, every plane in
// it when there is room for all, and no byte written outside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "motion/motion_search.h"
#include "tools/seeded_random.h"

namespace {

TEST(SampleArena, PyramidIsTheHeapOneWhateverRoomAndStaysInside) {
    SeededRandom random(41);
    constexpr int32_t kWidth = 300;
    constexpr int32_t kHeight = 77;
    std::vector<PixelYC> picture(static_cast<size_t>(kWidth) * kHeight);
    for (PixelYC& pixel : picture) pixel = {static_cast<int16_t>(random.Between(0, 4095)), 0, 0};
    MotionSettings settings;
    settings.coarsest_width = 40;  // several levels
    LumaPyramid heap;
    BuildLumaPyramid(picture.data(), kWidth, kHeight, kWidth, settings, &heap);
    ASSERT_GE(heap.levels.size(), 3u);
    size_t total = 0;
    for (const LumaPlane& plane : heap.levels) total += (plane.samples.size() + 63) / 64 * 64;  // each block on a line

    constexpr size_t kGuard = 64;
    constexpr uint8_t kUntouched = 0xa5;
    for (const size_t room : {size_t{0}, size_t{1000}, heap.levels[0].samples.size(), total - 1, total, 2 * total}) {
        SCOPED_TRACE(testing::Message() << room << " bytes lent, " << total << " needed for all");
        std::vector<uint8_t> memory(room + 2 * kGuard + 64, kUntouched);
        // The lent memory starts on a line, as the first block of it does.
        uint8_t* const begin = memory.data() + kGuard + (64 - reinterpret_cast<uintptr_t>(memory.data() + kGuard) % 64) % 64;
        SampleArena arena{begin, begin, begin + room};
        {
            LumaPyramid lent;
            lent.arena = &arena;
            // Built twice, as the two fields of a frame build theirs: the second takes no more room.
            for (int build = 0; build < 2; ++build) {
                BuildLumaPyramid(picture.data(), kWidth, kHeight, kWidth, settings, &lent);
                ASSERT_EQ(lent.levels.size(), heap.levels.size());
                for (size_t l = 0; l < heap.levels.size(); ++l) {
                    EXPECT_EQ(lent.levels[l].samples, heap.levels[l].samples) << "level " << l << ", build " << build;
                }
            }
            EXPECT_TRUE(arena.next >= arena.begin && arena.next <= arena.end);
            const bool all_lent = std::all_of(lent.levels.begin(), lent.levels.end(), [&](const LumaPlane& plane) {
                return !std::less<const uint8_t*>()(plane.samples.data(), arena.begin) &&
                       std::less<const uint8_t*>()(plane.samples.data(), arena.end);
            });
            EXPECT_EQ(all_lent, room >= total);
        }
        EXPECT_TRUE(std::all_of(memory.begin(), memory.begin() + (begin - memory.data()),
                                [](uint8_t byte) { return byte == kUntouched; }));
        EXPECT_TRUE(std::all_of(memory.begin() + (begin - memory.data()) + static_cast<ptrdiff_t>(room), memory.end(),
                                [](uint8_t byte) { return byte == kUntouched; }));
    }
}

}  // namespace
