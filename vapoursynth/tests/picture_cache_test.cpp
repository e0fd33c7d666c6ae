#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "vapoursynth/picture_cache.h"

namespace {

constexpr size_t kPixels = 96;

PixelYC Sample(int frame, size_t i) {
    return {static_cast<int16_t>(frame), static_cast<int16_t>(i), static_cast<int16_t>(frame * 7 + 1)};
}

bool HoldsFrame(const PixelYC* picture, int frame) {
    for (size_t i = 0; i < kPixels; ++i) {
        const PixelYC want = Sample(frame, i);
        if (picture[i].y != want.y || picture[i].cb != want.cb || picture[i].cr != want.cr) return false;
    }
    return true;
}

// What frame calls saw, gathered from every thread and looked at once they
// are done (GoogleTest's assertions are not thread-safe in every tree).
class Findings {
public:
    void Add(std::string finding) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (findings_.size() < 20) findings_.push_back(std::move(finding));
    }
    std::string All() const {
        std::string all;
        for (const std::string& finding : findings_) all += finding + "\n";
        return all;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> findings_;
};

// A cache's buffers as the plugin keeps them: pages, a pool over them.
struct Memory {
    PagePictures pages{kPixels};
    BufferPool pool{&pages};
};

// A conversion of frame `frame` as the tests make it, counted: the
// frame's samples, and a decision that names the frame.
FieldDecision Convert(int frame, PixelYC* picture, std::vector<std::atomic<int>>& conversions) {
    conversions[static_cast<size_t>(frame)]++;
    for (size_t p = 0; p < kPixels; ++p) picture[p] = Sample(frame, p);
    return FieldDecision{frame % 2 == 1, FieldReason::kPicture, frame};
}

// One frame call as the plugin makes it. Each picture must be its frame's
// and stay as it was while the call holds it, though the call scribbles
// over an edit image from the same pool. Returns the pictures, held until
// the caller lets them go; the edit image is given back.
std::array<CachedFrame, 3> FrameCall(PictureCache& cache, BufferPool& pool, int n, int frames,
                                     std::vector<std::atomic<int>>& conversions, Findings& findings) {
    const std::array<int, 3> numbers = {std::max(n - 1, 0), n, std::min(n + 1, frames - 1)};
    std::array<CachedFrame, 3> pictures =
        cache.GetForCall(numbers, [&](int i, PixelYC* picture, PictureLuma* luma) {
            const int frame = numbers[static_cast<size_t>(i)];
            if (luma == nullptr) findings.Add("no pyramids to build for frame " + std::to_string(frame));
            return Convert(frame, picture, conversions);
        });
    const auto where = " in the call of frame " + std::to_string(n);
    for (size_t i = 0; i < 3; ++i) {
        if (pictures[i].decision.comb_hits != numbers[i] || pictures[i].decision.by_field != (numbers[i] % 2 == 1)) {
            findings.Add("frame " + std::to_string(numbers[i]) + " came with another frame's decision" + where);
        }
    }
    PictureBuffer edit = pool.Take();
    std::fill_n(edit.get(), kPixels, PixelYC{-1, -1, -1});
    for (size_t i = 0; i < 3; ++i) {
        if (pictures[i].picture == nullptr) {
            findings.Add("no picture of frame " + std::to_string(numbers[i]) + where);
            continue;
        }
        if (pictures[i].luma == nullptr) findings.Add("no pyramids with frame " + std::to_string(numbers[i]) + where);
        if (!HoldsFrame(pictures[i].picture.get(), numbers[i])) {
            findings.Add("the picture of frame " + std::to_string(numbers[i]) + " is not that frame's" + where);
        }
    }
    pool.GiveBack(std::move(edit));
    return pictures;
}

// Frames asked for one at a time, in order or backwards (as a script that
// reverses a clip asks): each is converted once, and leaves
// the cache as soon as the three calls that read it have had it, so that the
// cache never holds more than the pictures of the calls to come; once the
// calls are over it holds none, and the buffers kept are what the owner says.
TEST(PictureCache, ConvertsEachFrameOnceAndLetsItGoAfterItsThreeCalls) {
    constexpr int kFrames = 30;
    for (const bool backwards : {false, true}) {
        SCOPED_TRACE(backwards ? "backwards" : "in order");
        Memory memory;
        PictureCache cache(20, kFrames, &memory.pool);
        std::vector<std::atomic<int>> conversions(kFrames);
        Findings findings;
        size_t most_pictures = 0;
        for (int k = 0; k < kFrames; ++k) {
            FrameCall(cache, memory.pool, backwards ? kFrames - 1 - k : k, kFrames, conversions, findings);
            most_pictures = std::max(most_pictures, cache.Pictures());
        }
        EXPECT_EQ(findings.All(), "");
        for (int f = 0; f < kFrames; ++f) EXPECT_EQ(conversions[static_cast<size_t>(f)].load(), 1) << "frame " << f;
        EXPECT_LE(most_pictures, 2u) << "pictures whose calls were over stayed";
        EXPECT_EQ(cache.Pictures(), 0u);
        EXPECT_GT(memory.pool.Spares(), 0u);
        EXPECT_EQ(memory.pages.Buffers(), memory.pool.Spares());
        memory.pool.Trim(2, {});
        cache.TrimLumas(1, {});
        EXPECT_EQ(memory.pages.Buffers(), 2u);
        EXPECT_EQ(cache.SpareLumas(), 1u);
        memory.pool.Trim(0, {});
        EXPECT_EQ(memory.pages.Buffers(), 0u) << "buffers let go are unmapped";
    }
}

// A frame converted ahead of its calls (as a call of an earlier frame does
// it on a thread of its own): its three calls find it made, it leaves after
// them as any other, and it is not converted again. A frame here already,
// one that the cache has no room for, and one whose conversion fails are
// not converted ahead; after the failure the calls convert it themselves.
TEST(PictureCache, ConvertsAFrameAheadOnceForItsCalls) {
    constexpr int kFrames = 12;
    Memory memory;
    PictureCache cache(4, kFrames, &memory.pool);
    std::vector<std::atomic<int>> conversions(kFrames);
    Findings findings;
    const auto ahead = [&](int frame) {
        return cache.ConvertAhead(frame, [&](PixelYC* picture, PictureLuma* luma) {
            if (luma == nullptr) findings.Add("no pyramids to build for frame " + std::to_string(frame));
            return Convert(frame, picture, conversions);
        });
    };
    const auto failing = [](PixelYC*, PictureLuma*) -> FieldDecision { throw std::bad_alloc(); };

    FrameCall(cache, memory.pool, 0, kFrames, conversions, findings);  // frames 0 and 1 stay for their calls
    EXPECT_TRUE(ahead(2));
    EXPECT_FALSE(ahead(2)) << "here already";
    EXPECT_FALSE(ahead(1)) << "here already";
    EXPECT_TRUE(ahead(3));
    EXPECT_FALSE(ahead(4)) << "the cache is full";
    EXPECT_EQ(cache.Pictures(), 4u);
    for (int n = 1; n <= 3; ++n) FrameCall(cache, memory.pool, n, kFrames, conversions, findings);
    EXPECT_EQ(cache.Pictures(), 2u) << "frames 3 and 4 wait for their calls";
    EXPECT_FALSE(cache.ConvertAhead(6, failing));
    EXPECT_EQ(cache.Pictures(), 2u) << "the failed frame left nothing";
    for (int n = 4; n < kFrames; ++n) FrameCall(cache, memory.pool, n, kFrames, conversions, findings);
    EXPECT_EQ(findings.All(), "");
    for (int f = 0; f < kFrames; ++f) EXPECT_EQ(conversions[static_cast<size_t>(f)].load(), 1) << "frame " << f;
    EXPECT_EQ(cache.Pictures(), 0u);
}

// Pictures whose calls have not all come (here the odd frames' calls never
// do) stay while there is room. A cache made smaller (the host's thread
// count went down) lets its oldest go that nobody holds, and converts them
// again when asked; one made larger keeps more.
TEST(PictureCache, FollowsItsCapacityAsItChanges) {
    constexpr int kFrames = 12;
    for (const size_t capacity : {size_t{3}, size_t{30}}) {
        SCOPED_TRACE("capacity from 20 to " + std::to_string(capacity));
        Memory memory;
        PictureCache cache(20, kFrames, &memory.pool);
        std::vector<std::atomic<int>> conversions(kFrames);
        Findings findings;
        for (int n = 0; n < kFrames; n += 2) FrameCall(cache, memory.pool, n, kFrames, conversions, findings);
        EXPECT_EQ(cache.Pictures(), static_cast<size_t>(kFrames));
        cache.SetCapacity(capacity);
        EXPECT_EQ(cache.Pictures(), std::min<size_t>(capacity, kFrames));
        FrameCall(cache, memory.pool, kFrames - 1, kFrames, conversions, findings);
        FrameCall(cache, memory.pool, 1, kFrames, conversions, findings);
        EXPECT_EQ(findings.All(), "");
        EXPECT_EQ(conversions[0].load(), capacity < kFrames ? 2 : 1) << "the oldest frame";
        EXPECT_EQ(conversions[kFrames - 1].load(), 1) << "the newest frame";
    }
}

// Over the host's memory limit the plugin lets every picture go that nobody
// holds: the pictures a running call holds stay, and go once it lets them
// go; those let go are converted again when asked for.
TEST(PictureCache, LetsGoOfUnheldPicturesAndKeepsHeldOnes) {
    constexpr int kFrames = 10;
    Memory memory;
    PictureCache cache(20, kFrames, &memory.pool);
    std::vector<std::atomic<int>> conversions(kFrames);
    Findings findings;
    for (int n = 0; n < 6; n += 2) FrameCall(cache, memory.pool, n, kFrames, conversions, findings);
    ASSERT_EQ(cache.Pictures(), 6u);  // frames 0 to 5, each waiting for an odd frame's call
    {
        const std::array<CachedFrame, 3> held = FrameCall(cache, memory.pool, 7, kFrames, conversions, findings);
        cache.LetUnheldGo();
        EXPECT_EQ(cache.Pictures(), 3u) << "frames 6 to 8, held by the call of frame 7";
        for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(HoldsFrame(held[i].picture.get(), 6 + static_cast<int>(i)));
    }
    EXPECT_EQ(cache.Pictures(), 3u) << "let go, frames 6 to 8 still wait for calls";
    cache.LetUnheldGo();
    EXPECT_EQ(cache.Pictures(), 0u);
    FrameCall(cache, memory.pool, 1, kFrames, conversions, findings);
    EXPECT_EQ(findings.All(), "");
    for (const int f : {0, 1, 2}) EXPECT_EQ(conversions[static_cast<size_t>(f)].load(), 2) << "frame " << f;
    EXPECT_EQ(conversions[7].load(), 1);
}

// Spares beyond those named go only once unused for as long as asked,
// oldest first, or at once; the one given back last is taken first.
TEST(Spares, LetGoOfThoseUnusedForAWhileBeyondTheNamed) {
    using Clock = Spares<std::unique_ptr<int>>::Clock;
    constexpr Clock::duration kStep = std::chrono::milliseconds(10);
    Spares<std::unique_ptr<int>> spares;
    const Clock::time_point start{};
    for (int i = 0; i < 4; ++i) spares.GiveBack(std::make_unique<int>(i), start + i * kStep);
    spares.Trim(1, 5 * kStep, start + 4 * kStep);
    EXPECT_EQ(spares.Count(), 4u) << "none unused long enough";
    spares.Trim(1, 5 * kStep, start + 6 * kStep);
    EXPECT_EQ(spares.Count(), 2u) << "the two given back first";
    spares.Trim(3, {}, start + 6 * kStep);
    EXPECT_EQ(spares.Count(), 2u) << "no more than named go";
    EXPECT_EQ(*spares.Take(), 3);
    spares.Trim(0, {}, start + 6 * kStep);
    EXPECT_EQ(spares.Count(), 0u);
    EXPECT_EQ(spares.Take(), nullptr);
}

// Calls of neighbouring frames on many threads at once, half of them
// converting a frame ahead meanwhile, with caches from
// the plugin's size for them down to one that is too small for the pictures
// held, so that pictures are waited for, shared, evicted and converted
// again. Under ThreadSanitizer a race ends it with a report.
TEST(PictureCache, CallsOnManyThreadsEachGetTheirFrames) {
    constexpr int kFrames = 400;
    constexpr int kThreads = 8;
    for (const size_t capacity : {size_t{2 * kThreads + 4}, size_t{4}, size_t{1}}) {
        SCOPED_TRACE("capacity " + std::to_string(capacity));
        Memory memory;
        PictureCache cache(capacity, kFrames, &memory.pool);
        std::vector<std::atomic<int>> conversions(kFrames);
        Findings findings;
        std::atomic<int> next{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&] {
                for (int n = next++; n < kFrames; n = next++) {
                    // Every other call converts the frame after its next
                    // on a thread of its own meanwhile, as the plugin's do.
                    std::thread ahead;
                    if (n % 2 == 0 && n + 2 < kFrames) {
                        ahead = std::thread([&, n] {
                            cache.ConvertAhead(n + 2, [&](PixelYC* picture, PictureLuma*) {
                                return Convert(n + 2, picture, conversions);
                            });
                        });
                    }
                    FrameCall(cache, memory.pool, n, kFrames, conversions, findings);
                    if (ahead.joinable()) ahead.join();
                    memory.pool.Trim(3 * kThreads, {});
                }
            });
        }
        for (std::thread& thread : threads) thread.join();
        EXPECT_EQ(findings.All(), "");
        for (int f = 0; f < kFrames; ++f) EXPECT_GE(conversions[static_cast<size_t>(f)].load(), 1) << "frame " << f;
        EXPECT_LE(cache.Pictures(), capacity);
    }
}

}  // namespace
