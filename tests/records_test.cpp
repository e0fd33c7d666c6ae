/*
 * Checks that the records shared with the host declare their fields in the host's order. Each
 * expectation lists the offsetof values of one record in that order, and Ascending walks the list
 * and reports the first field that does not lie after the one before it. The lists are written by
 * hand, so a field left out of its list goes unchecked.
 */
#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"

namespace {

// On a 32-bit target the headers assert every byte offset; natively the
// pointers are wider, but the fields must still come in the host's order.
testing::AssertionResult Ascending(const std::vector<size_t>& offsets) {
    // Starts at 1 because each offset is compared with the one before it, which also lets an empty
    // or one-entry list pass. Equal offsets fail too: {0, 4, 4} is reported as field 2 not after
    // field 1.
    for (size_t i = 1; i < offsets.size(); ++i) {
        if (offsets[i] <= offsets[i - 1]) {
            return testing::AssertionFailure() << "field " << i << " is not after field " << i - 1;
        }
    }
    return testing::AssertionSuccess();
}

TEST(Records, KeepTheHostsFieldOrder) {
    EXPECT_TRUE(Ascending({offsetof(PixelYC, y), offsetof(PixelYC, cb), offsetof(PixelYC, cr)}));
    EXPECT_TRUE(Ascending({offsetof(FrameProcInfo, edit_image), offsetof(FrameProcInfo, temp_image),
                           offsetof(FrameProcInfo, width), offsetof(FrameProcInfo, height),
                           offsetof(FrameProcInfo, max_width), offsetof(FrameProcInfo, max_height),
                           offsetof(FrameProcInfo, frame), offsetof(FrameProcInfo, frame_count),
                           offsetof(FrameProcInfo, edit_handle)}));
    EXPECT_TRUE(
        Ascending({offsetof(FilterTable, flag_bits), offsetof(FilterTable, display_name),
                   offsetof(FilterTable, track_count), offsetof(FilterTable, track_labels),
                   offsetof(FilterTable, track_initial), offsetof(FilterTable, track_min_values),
                   offsetof(FilterTable, track_max_values), offsetof(FilterTable, check_count),
                   offsetof(FilterTable, check_labels), offsetof(FilterTable, check_initial),
                   offsetof(FilterTable, frame_callback), offsetof(FilterTable, update_callback),
                   offsetof(FilterTable, track), offsetof(FilterTable, check),
                   offsetof(FilterTable, host_services)}));
    EXPECT_TRUE(
        Ascending({offsetof(HostServices, is_saving), offsetof(HostServices, set_cache_size),
                   offsetof(HostServices, get_cached_frame)}));
}

}  // namespace
