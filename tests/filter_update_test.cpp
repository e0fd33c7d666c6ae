/*
 * Checks how FilterUpdate turns the track values into the shared globals spike_level, still_level
 * and comb_level, which a copy taken at load records before any call.
 */
#include <array>
#include <cstdint>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "host/thresholds.h"
#include "tests/named_case.h"

namespace {

// Read during static initialisation, before any test has called FilterUpdate.
const std::array<int32_t, 3> kLevelsAtLoad = {spike_level, still_level, comb_level};

TEST(FilterUpdate, LevelsAreZeroBeforeTheFirstCall) {
    // Compares the copy, not the globals, so the result holds even if other tests have called
    // FilterUpdate first.
    EXPECT_EQ(kLevelsAtLoad, (std::array<int32_t, 3>{0, 0, 0}));
}

struct UpdateCase : NamedCase {
    std::array<int32_t, kTrackCount> track;
    int32_t spike, still, comb;
};

class FilterUpdateCase : public testing::TestWithParam<UpdateCase> {};

TEST_P(FilterUpdateCase, DerivesTheThresholds) {
    const UpdateCase& c = GetParam();
    std::array<int32_t, kTrackCount> track = c.track;
    FilterTable table{};
    table.track = track.data();

    EXPECT_EQ(FilterUpdate(&table), 1);

    EXPECT_EQ(spike_level, c.spike);
    EXPECT_EQ(still_level, c.still);
    EXPECT_EQ(comb_level, c.comb);
    // The call must leave the host's track values as it found them.
    EXPECT_EQ(track, c.track);
}

// Spike is 10 times and still 2 times the first track, comb 15 times the third: 30 gives 300 and
// 60, 40 gives 600.
INSTANTIATE_TEST_SUITE_P(Tracks, FilterUpdateCase,
                         testing::Values(UpdateCase{{"Defaults"}, {30, 6, 40, 50, 1}, 300, 60, 600},
                                         UpdateCase{{"Minima"}, {0, 1, 0, 0, 1}, 0, 0, 0},
                                         UpdateCase{
                                             {"Maxima"}, {100, 20, 100, 100, 2}, 1000, 200, 1500}),
                         CaseName());

}  // namespace
