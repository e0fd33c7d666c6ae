// This program defines the engine's scratch allocator itself, so the linker
// takes these definitions and never the engine's engine/scratch.cpp: every
// request can be counted, failed on purpose and matched with its release.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/scratch.h"
#include "tests/fake_host.h"
#include "tests/named_case.h"
#include "tests/test_image.h"

namespace {

struct ScratchRequest {
    size_t bytes;
    void* block;  // null when the request failed
};

// The allocator's record for the current test. The seam is a pair of free
// functions, so their record cannot be handed to them any other way.
struct ScratchLog {
    size_t fail_request = 0;  // 1-based number of the request that fails; 0: none
    std::vector<ScratchRequest> requests;
    std::vector<void*> releases;  // non-null blocks, in release order
};
ScratchLog scratch_log;

}  // namespace

void* AllocateScratch(size_t count, size_t element_size) {
    const size_t bytes = count * element_size;
    const bool fail = scratch_log.requests.size() + 1 == scratch_log.fail_request;
    void* block = fail ? nullptr : std::malloc(bytes == 0 ? 1 : bytes);
    scratch_log.requests.push_back({bytes, block});
    return block;
}

void ReleaseScratch(void* block) {
    if (block != nullptr) scratch_log.releases.push_back(block);
    std::free(block);
}

namespace {

constexpr int32_t kWidth = 12, kHeight = 7;

struct CheckBoxes : NamedCase {
    int32_t interlace, show_map;
    size_t requests;  // FilterProc's profile and comb_map, then DetectComb's two arrays
};

class AllocationFailure : public testing::TestWithParam<CheckBoxes> {
 protected:
    void SetUp() override {
        scratch_log = ScratchLog{};
        host.check[kCheckInterlace] = GetParam().interlace;
        host.check[kCheckShowCombMap] = GetParam().show_map;
        host.Update();
        host.frames = {{0, clean.data()}, {2, clean.data()}};
        for (int32_t c = 2; c < 10; ++c) edit.at(3, c).y = 500;  // a streak the pass would repair
        edit_before = edit;
    }

    // Every block that was handed out is released once: DetectComb's in the
    // order of their requests, then profile, then comb_map.
    void ExpectAllReleasedInOrder() {
        std::vector<void*> expected;
        for (size_t i : {2u, 3u, 0u, 1u}) {
            if (i < scratch_log.requests.size() && scratch_log.requests[i].block != nullptr) {
                expected.push_back(scratch_log.requests[i].block);
            }
        }
        EXPECT_EQ(scratch_log.releases, expected);
    }

    FakeHost host;
    const TestImage clean = FlatImage(kWidth, kHeight, PixelYC{100, 20, -20});
    TestImage edit = clean;
    TestImage temp = clean;
    TestImage edit_before;
};

TEST_P(AllocationFailure, EveryRequestSucceedsAndIsReleased) {
    FrameProcInfo info = host.FrameRecord(edit, temp, 1, 3);

    EXPECT_EQ(host.Process(&info), 1);

    const size_t max_width = kWidth + kExtraColumns, max_height = kHeight + kExtraRows;
    std::vector<size_t> expected_bytes = {kHeight * 2, max_width * max_height * sizeof(PixelYC)};
    if (GetParam().requests == 4) expected_bytes.insert(expected_bytes.end(), 2, max_height * 2);
    std::vector<size_t> bytes;
    for (const auto& request : scratch_log.requests) bytes.push_back(request.bytes);
    EXPECT_EQ(bytes, expected_bytes);
    ExpectAllReleasedInOrder();
}

TEST_P(AllocationFailure, AnyFailedRequestLeavesThePictureAndReturnsZero) {
    for (size_t n = 1; n <= GetParam().requests; ++n) {
        SCOPED_TRACE("request " + std::to_string(n) + " fails");
        scratch_log = ScratchLog{};
        scratch_log.fail_request = n;
        edit = edit_before;
        temp = clean;
        FrameProcInfo info = host.FrameRecord(edit, temp, 1, 3);

        EXPECT_EQ(host.Process(&info), 0);

        EXPECT_EQ(info.edit_image, edit.data());
        EXPECT_EQ(info.temp_image, temp.data());
        EXPECT_TRUE(SameBuffer(edit_before, edit));
        EXPECT_TRUE(SameBuffer(clean, temp));
        ExpectAllReleasedInOrder();
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, AllocationFailure,
                         testing::Values(CheckBoxes{{"InterlaceOff"}, 0, 0, 2},
                                         CheckBoxes{{"InterlaceOn"}, 1, 0, 4},
                                         CheckBoxes{{"InterlaceAndMapOn"}, 1, 1, 4}),
                         CaseName());

}  // namespace
