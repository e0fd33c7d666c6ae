#include <gtest/gtest.h>

#include "engine/engine.h"

TEST(Settings, DefaultsDeriveTheDocumentedThresholds) {
    int32_t track[kTrackCount] = {30, 6, 40, 50, 1};
    FilterTable table{};
    table.track = track;
    EXPECT_EQ(FilterUpdate(&table), 1);
    EXPECT_EQ(spike_level, 300);
    EXPECT_EQ(still_level, 60);
    EXPECT_EQ(comb_level, 600);
}
