#include "cli/thread_budget.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "cli/frame_codec.h"
#include "cli/frame_window.h"

namespace {

// A window of 100 MB a thread and 20 MB more: with 2 GB of memory, at most 9
// threads fit in its half.
uint64_t Window(int threads) { return 100'000'000 * static_cast<uint64_t>(threads) + 20'000'000; }

struct BudgetCase {
    const char* name;
    int requested;
    bool explicit_count;
    uint64_t memory;
    bool insist;             // --ignore-memory-limit
    int threads;             // what runs (when not refused)
    const char* notice;      // part of it; "" for none
    const char* error;       // part of it; "" for none
};

TEST(ThreadBudget, DefaultLoweredExplicitOrOverOneThreadRefusedUnlessInsisted) {
    const BudgetCase cases[] = {
        {"memory unknown", 200, true, 0, false, 200, "", ""},
        {"fits", 9, true, 2'000'000'000, false, 9, "", ""},
        {"default fits", 9, false, 2'000'000'000, false, 9, "", ""},
        {"default lowered", 15, false, 2'000'000'000, false, 9,
         "9 threads instead of 15, so that the window of 8x2 frames fits in half of the 2.0 GB of memory here "
         "(15 would need about 1.5 GB)", ""},
        {"explicit refused", 10, true, 2'000'000'000, false, 10, "",
         "--threads 10 needs about 1.0 GB of memory for its window of 8x2 frames, more than half of the 2.0 GB "
         "of memory here (at most --threads 9 fits)"},
        {"explicit insisted", 10, true, 2'000'000'000, true, 10,
         "--threads 10 needs about 1.0 GB of memory for its window of 8x2 frames, more than half of the 2.0 GB "
         "of memory here (--ignore-memory-limit)", ""},
        {"explicit one thread over half", 1, true, 200'000'000, false, 1, "",
         "even one thread's window of 8x2 frames needs about 120 MB, more than half of the 200 MB of memory here: "
         "nothing was written; --ignore-memory-limit runs it anyway"},
        {"default over half with one", 4, false, 200'000'000, false, 1, "", "even one thread's window"},
        {"default over half insisted", 4, false, 200'000'000, true, 1,
         "1 thread instead of 4: even one thread's window of 8x2 frames needs about 120 MB, more than half of the "
         "200 MB of memory here (--ignore-memory-limit)", ""},
        {"nothing fits", 4, true, 200'000'000, false, 4, "",
         "(not even one thread fits; --ignore-memory-limit runs it anyway)"},
        {"one thread just fits", 3, false, 300'000'000, false, 1, "1 thread instead of 3, so that", ""},
    };
    for (const BudgetCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ThreadChoice choice =
            ChooseThreads(c.requested, c.explicit_count, MemoryLimit{c.memory, "of memory here"}, Window,
                          "8x2 frames", c.insist);
        if (*c.error == '\0') {
            EXPECT_EQ(choice.threads, c.threads);
        }
        EXPECT_EQ(choice.error.empty(), *c.error == '\0') << choice.error;
        EXPECT_NE(choice.error.find(c.error), std::string::npos) << choice.error;
        EXPECT_EQ(choice.notice.empty(), *c.notice == '\0') << choice.notice;
        EXPECT_NE(choice.notice.find(c.notice), std::string::npos) << choice.notice;
    }
}

// The window the threads are chosen by is the one the pipeline allocates:
// samples per slot, two pictures per set, a temp image and a comb map per worker.
TEST(ThreadBudget, WindowCountsEveryFrameBuffer) {
    FrameCodec codec;
    codec.width = 1920;
    codec.height = 1080;
    codec.frame_bytes = 1920 * 1080 * 3 / 2;
    const uint64_t picture = 1920 * 1080 * 6;
    const FrameWindow window = WindowFor(codec, 8);
    EXPECT_EQ(window.slots, 20u);
    EXPECT_EQ(window.picture_sets, 12u);
    EXPECT_EQ(window.workers, 8u);
    // A picture per set; each worker's edit and temp images and comb map, and the profile.
    EXPECT_EQ(window.Bytes(), 20 * codec.frame_bytes + 12 * picture + 8 * (3 * picture + 1080 * 2));
}

}  // namespace
