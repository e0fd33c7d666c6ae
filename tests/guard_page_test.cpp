// The guarded frames' images stop a test at the first access past their end.
#include <gtest/gtest.h>

#include "tests/guard_page.h"

TEST(GuardPageDeathTest, AReadPastTheLastPixelStops) {
    for (const size_t count : {size_t{0}, size_t{1}, size_t{683}, size_t{4096}}) {
        GuardPagePixels pixels(count);
        for (size_t i = 0; i < count; ++i) pixels[i] = PixelYC{1, 2, 3};
        volatile const int16_t* past = &pixels.get()[count].y;
        EXPECT_DEATH((void)*past, "") << count << " pixels";
    }
}
