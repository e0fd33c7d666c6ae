// The engine's row-wise passes against the plain column-by-column forms in
// engine/reference, on many random frames: every byte of every buffer that a
// pass may touch, and the comb count, must come out the same. Every run says
// which loops it held to them (grouped AVX2, SSE2 or NEON, or per-pixel).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/reference/reference.h"
#include "engine/repair_pass.h"
#include "engine/simd/group_scans.h"

namespace {

struct Case {
    uint32_t seed;
    int32_t width, height, max_width, max_height;
    int line_step;
    int32_t threshold, min_run, comb_strength;
    bool same_neighbours;

    std::string Describe() const {
        std::ostringstream out;
        out << "seed " << seed << ", " << width << " x " << height << " in " << max_width << " x "
            << max_height << ", line_step " << line_step << ", しきい値 " << threshold << ", 幅 "
            << min_run << ", ｲﾝﾀｰLv " << comb_strength
            << (same_neighbours ? ", one neighbour" : "");
        return out.str();
    }
};

using Image = std::vector<PixelYC>;

constexpr uint32_t kCaseCount = 4000;

class Generator {
public:
    explicit Generator(uint32_t seed) : random_(seed) {}

    int32_t Uniform(int32_t lo, int32_t hi) {
        if (lo > hi) std::swap(lo, hi);
        return std::uniform_int_distribution<int32_t>(lo, hi)(random_);
    }
    bool Chance(int percent) { return Uniform(0, 99) < percent; }
    int16_t Wrap(int32_t v) { return static_cast<int16_t>(v); }

    // A step that lands just below, on or just above one of the levels the
    // passes compare against, or far out towards the 16-bit limits.
    int32_t Amplitude(const Case& c) {
        const int32_t levels[] = {c.threshold * 10 / 2,     c.threshold * 2, 200,
                                  c.comb_strength * 15 / 2, 16384,           32767};
        return levels[Uniform(0, 5)] + Uniform(-2, 2);
    }

    // Texture, flat areas, combing and gradients, then horizontal streaks
    // (some at column 0 and at the row end), all in luma and some in chroma.
    Image Source(const Case& c) {
        Image image(static_cast<size_t>(c.max_width) * c.max_height);
        for (auto& p : image)
            p = PixelYC{Wrap(Uniform(-40000, 40000)), 7, -7};  // outside the frame
        const int32_t base = Chance(20) ? Uniform(-32768, 32767) : Uniform(-300, 4400);
        const int32_t swing = Chance(50) ? Amplitude(c) : Uniform(0, 600);
        const int kind = Uniform(0, 3);
        for (int32_t r = 0; r < c.height; ++r) {
            for (int32_t x = 0; x < c.width; ++x) {
                int32_t y = base;
                if (kind == 0) y += Uniform(-swing, swing);
                if (kind == 1) y += (r % 2) * swing;
                if (kind == 2) y += x * swing / std::max(c.width, 1) + Uniform(-3, 3);
                image[Index(c, r, x)] =
                    PixelYC{Wrap(y), Wrap(Uniform(-300, 300)), Wrap(Uniform(-300, 300))};
            }
        }
        const int32_t streaks = c.width > 0 ? Uniform(0, c.height * 2 + 2) : 0;
        for (int32_t s = 0; s < streaks && c.height > 0; ++s) {
            const int32_t r = Uniform(0, c.height - 1);
            const int32_t length = Uniform(1, std::min(c.width, 25));
            int32_t start = Uniform(0, c.width - length);
            if (Chance(15)) start = 0;
            if (Chance(15)) start = c.width - length;
            const int32_t step = (Chance(50) ? 1 : -1) * Amplitude(c);
            for (int32_t x = start; x < start + length; ++x) {
                PixelYC& p = image[Index(c, r, x)];
                p.y = Wrap(p.y + step + Uniform(-1, 1));
                if (Chance(30)) p.cb = Wrap(p.cb + Amplitude(c));
            }
        }
        return image;
    }

    // A neighbour frame: mostly the source give or take a little, elsewhere
    // moved by about one of the levels in one component or in all.
    Image Neighbour(const Case& c, const Image& source) {
        Image image = source;
        for (int32_t r = 0; r < c.max_height; ++r) {
            for (int32_t x = 0; x < c.max_width; ++x) {
                PixelYC& p = image[Index(c, r, x)];
                if (Chance(40)) {
                    p.y = Wrap(p.y + Uniform(-3, 3));
                    continue;
                }
                int16_t* components[] = {&p.y, &p.cb, &p.cr};
                const int32_t sign = Chance(50) ? 1 : -1;
                if (Chance(50)) {
                    int16_t& v = *components[Uniform(0, 2)];
                    v = Wrap(v + sign * Amplitude(c));
                } else {
                    for (int16_t* v : components) *v = Wrap(*v + sign * Uniform(0, 500));
                }
            }
        }
        return image;
    }

    Image Noise(const Case& c) {
        Image image(static_cast<size_t>(c.max_width) * c.max_height);
        for (auto& p : image)
            p = PixelYC{Wrap(Uniform(-32768, 32767)), Wrap(Uniform(-32768, 32767)), 3};
        return image;
    }

    static size_t Index(const Case& c, int32_t r, int32_t x) {
        return static_cast<size_t>(r) * c.max_width + x;
    }

    Case NextCase(uint32_t seed) {
        Case c{};
        c.seed = seed;
        const int size = Uniform(0, 9);
        c.width = size < 7 ? Uniform(0, 20) : Uniform(21, 170);
        c.height = size < 7 ? Uniform(0, 14) : Uniform(15, 40);
        c.max_width = c.width + (Chance(60) ? Uniform(0, 9) : 0);
        c.max_height = c.height + (Chance(50) ? Uniform(0, 3) : 0);
        c.line_step = Chance(50) ? 1 : 2;
        c.threshold = Chance(90) ? Uniform(0, 100) : (Chance(50) ? Uniform(3200, 3400) : -1);
        c.min_run = Uniform(1, 20);
        c.comb_strength = Chance(95) ? Uniform(0, 100) : Uniform(2180, 2190);
        c.same_neighbours = Chance(20);
        return c;
    }

private:
    std::mt19937 random_;
};

// Where two images first differ, or an empty string.
std::string FirstDifference(const char* name, const Case& c, const Image& expected,
                            const Image& actual) {
    for (size_t i = 0; i < expected.size(); ++i) {
        if (std::memcmp(&expected[i], &actual[i], sizeof(PixelYC)) != 0) {
            std::ostringstream out;
            out << name << " differs at row " << i / c.max_width << ", column " << i % c.max_width
                << ": expected (" << expected[i].y << ", " << expected[i].cb << ", "
                << expected[i].cr << "), got (" << actual[i].y << ", " << actual[i].cb << ", "
                << actual[i].cr << ")";
            return out.str();
        }
    }
    return {};
}

// The images of one pass: what the host hands over, copied for each form.
struct PassImages {
    Image source, work, prev, next;
    std::vector<int16_t> profile;

    FrameProcInfo Info(const Case& c) {
        FrameProcInfo info{};
        info.edit_image = source.data();
        info.temp_image = work.data();
        info.width = c.width;
        info.height = c.height;
        info.max_width = c.max_width;
        info.max_height = c.max_height;
        return info;
    }
    const PixelYC* Next(const Case& c) const {
        return c.same_neighbours ? prev.data() : next.data();
    }
};

class PassEquivalence : public ::testing::Test {
protected:
    static void SetUpTestSuite() { std::printf("The passes run their %s loops.\n", GroupScanPath()); }
    void SetUp() override {
        RecordProperty("loops", GroupScanPath());
        track_[kTrackMinRun] = 1;
    }

    void Use(const Case& c) {
        track_[kTrackThreshold] = c.threshold;
        track_[kTrackMinRun] = c.min_run;
        track_[kTrackCombLevel] = c.comb_strength;
        table_.track = track_;
        thresholds_ = ThresholdsOfTracks(track_);
    }

    PassImages Images(Generator& g, const Case& c) {
        PassImages images;
        images.source = g.Source(c);
        images.work = g.Noise(c);
        images.prev = g.Neighbour(c, images.source);
        images.next = g.Neighbour(c, images.source);
        images.profile.assign(static_cast<size_t>(std::max(c.height, 0)), 0);
        return images;
    }

    // Compares both forms and reports the first difference of the case.
    bool Same(const Case& c, const PassImages& expected, const PassImages& actual,
              const char* pass) {
        std::string difference = FirstDifference("work image", c, expected.work, actual.work);
        if (difference.empty()) {
            difference = FirstDifference("source image", c, expected.source, actual.source);
        }
        if (difference.empty()) return true;
        ADD_FAILURE() << pass << " (" << GroupScanPath() << "): " << difference
                      << "\n  case: " << c.Describe();
        return false;
    }

    // Runs both forms of a pass on copies of the same images, case by case,
    // and stops at the first case where they differ.
    template <typename Reference, typename Fast>
    void CompareOnEveryCase(
        const char* name, Reference reference, Fast fast,
        const std::function<void(Generator&, const Case&, PassImages&)>& prepare = nullptr);

    // DetectComb against its column-by-column form on `cases` random frames,
    // each case as NextCase draws it and then reshaped by `reshape`.
    void CompareDetectComb(uint32_t cases, const std::function<void(Generator&, Case&)>& reshape);

    FilterTable table_{};
    int32_t track_[kTrackCount] = {30, 6, 40, 50, 1};
    Thresholds thresholds_ = ThresholdsOfTracks(track_);
};

template <typename Reference, typename Fast>
void PassEquivalence::CompareOnEveryCase(
    const char* name, Reference reference, Fast fast,
    const std::function<void(Generator&, const Case&, PassImages&)>& prepare) {
    for (uint32_t seed = 1; seed <= kCaseCount; ++seed) {
        Generator g(seed);
        const Case c = g.NextCase(seed);
        Use(c);
        PassImages expected = Images(g, c);
        if (prepare) prepare(g, c, expected);
        PassImages actual = expected;
        FrameProcInfo expected_info = expected.Info(c);
        FrameProcInfo actual_info = actual.Info(c);
        reference(c, expected, &expected_info);
        fast(c, actual, &actual_info);
        if (!Same(c, expected, actual, name)) return;
    }
}

void ColumnPassOf(const Case& c, PassImages& images, FrameProcInfo* info,
                  const Thresholds& thresholds) {
    ColumnPassReference(info, images.prev.data(), images.Next(c), images.profile.data(),
                        c.line_step, c.line_step == 2, thresholds);
}

#if defined(ROKINA_EXPECTED_PATH)
// A build that quietly lost its grouped loops (or took wider ones) would
// otherwise hold the wrong code to the references.
TEST_F(PassEquivalence, RunsTheLoopsItIsNamedFor) { EXPECT_STREQ(GroupScanPath(), ROKINA_EXPECTED_PATH); }
#endif

TEST_F(PassEquivalence, ColumnPassMatchesTheColumnByColumnForm) {
    CompareOnEveryCase(
        "ColumnPass",
        [this](const Case& c, PassImages& images, FrameProcInfo* info) {
            ColumnPassOf(c, images, info, thresholds_);
        },
        [this](const Case& c, PassImages& images, FrameProcInfo* info) {
            ColumnPass(info, images.prev.data(), images.Next(c), images.profile.data(),
                       c.line_step, c.line_step == 2, thresholds_);
        });
}

// Row passes on the marks a column pass leaves and on marks strewn anywhere.
TEST_F(PassEquivalence, RowPassMatchesTheColumnByColumnForm) {
    auto prepare = [this](Generator& g, const Case& c, PassImages& images) {
        if (g.Chance(50)) {
            FrameProcInfo info = images.Info(c);
            ColumnPassOf(c, images, &info, thresholds_);
        } else {
            images.work = g.Source(c);
        }
    };
    CompareOnEveryCase(
        "RowPass",
        [this](const Case& c, PassImages&, FrameProcInfo* info) {
            RowPassReference(&table_, info, c.line_step, thresholds_);
        },
        [this](const Case& c, PassImages&, FrameProcInfo* info) {
            RowPass(&table_, info, c.line_step, thresholds_);
        },
        prepare);
}

TEST_F(PassEquivalence, FusedRepairPassMatchesColumnPassThenRowPass) {
    CompareOnEveryCase(
        "RepairPass",
        [this](const Case& c, PassImages& images, FrameProcInfo* info) {
            ColumnPassOf(c, images, info, thresholds_);
            RowPassReference(&table_, info, c.line_step, thresholds_);
        },
        [this](const Case& c, PassImages& images, FrameProcInfo* info) {
            RepairPass(&table_, info, images.prev.data(), images.Next(c), images.profile.data(),
                       c.line_step, c.line_step == 2, thresholds_);
        });
}

// Both images after two passes, the second on the images exchanged.
TEST_F(PassEquivalence, FusedTwoPassesMatchTwoRepairPasses) {
    CompareOnEveryCase(
        "RepairTwoPasses",
        [this](const Case& c, PassImages& images, FrameProcInfo* info) {
            for (int pass = 0; pass < 2; ++pass) {
                ColumnPassOf(c, images, info, thresholds_);
                RowPassReference(&table_, info, c.line_step, thresholds_);
                std::swap(info->edit_image, info->temp_image);
            }
        },
        [this](const Case& c, PassImages& images, FrameProcInfo* info) {
            RepairTwoPasses(&table_, info, images.prev.data(), images.Next(c),
                            images.profile.data(), c.line_step, c.line_step == 2, thresholds_);
        });
}

// The rows and chunks a pass leaves unmarked come out exactly as they went
// in, in both fused forms; hosts settle and store only the marked ones. A
// pass that reads a source picture and leaves it alone (with that picture
// as a neighbour frame too, as at a clip's ends) gives the same result and
// marks, and so does one whose host reads only the marked chunks, there,
// whether the pass reads a source picture or edit_image.
TEST_F(PassEquivalence, FusedPassesMarkEveryRowAndChunkTheyChange) {
    enum class Mode { kInPlace, kFromSource, kMarkedChunksOnly, kMarkedChunksInPlace };
    int64_t unmarked = 0;
    int64_t marked = 0;
    int64_t unmarked_chunks = 0;  // in marked rows
    for (uint32_t seed = 1; seed <= kCaseCount; ++seed) {
        Generator g(seed);
        const Case c = g.NextCase(seed);
        Use(c);
        const bool picture_as_neighbour = g.Chance(25);
        const PassImages drawn = Images(g, c);
        // What edit_image and temp_image hold before a pass that reads a
        // source picture does not matter: noise in their frame areas (the
        // filter leaves the rest of the buffers alone).
        auto noisy = [&](const Image& image) {
            Image result = image;
            const Image noise = g.Noise(c);
            for (int32_t r = 0; r < c.height; ++r) {
                const size_t row = static_cast<size_t>(r) * c.max_width;
                std::copy_n(noise.begin() + static_cast<ptrdiff_t>(row), c.width, result.begin() + static_cast<ptrdiff_t>(row));
            }
            return result;
        };
        const Image spare_edit = noisy(drawn.source);
        const Image spare_temp = noisy(drawn.work);
        const int32_t chunk_count = (std::max(c.width, 0) + kChangeChunk - 1) / kChangeChunk;
        const auto chunk_at = [&](int32_t r, int32_t x) {
            return static_cast<size_t>(r) * static_cast<size_t>(chunk_count) + static_cast<size_t>(x / kChangeChunk);
        };
        for (const int passes : {1, 2}) {
            Image full_result;
            std::vector<uint8_t> full_flags;
            std::vector<uint8_t> full_chunks;
            for (const Mode mode :
                 {Mode::kInPlace, Mode::kFromSource, Mode::kMarkedChunksOnly, Mode::kMarkedChunksInPlace}) {
                SCOPED_TRACE(std::to_string(passes) + " passes, mode " + std::to_string(static_cast<int>(mode)) + "; " +
                             c.Describe());
                PassImages images = drawn;
                const Image source = drawn.source;
                if (picture_as_neighbour) images.prev = drawn.source;
                const PixelYC* read = nullptr;
                const PixelYC* prev = images.prev.data();
                const bool marked_only = mode == Mode::kMarkedChunksOnly || mode == Mode::kMarkedChunksInPlace;
                if (mode == Mode::kMarkedChunksInPlace) {
                    images.work = spare_temp;  // what temp_image holds does not matter
                } else if (mode != Mode::kInPlace) {
                    images.source = spare_edit;
                    images.work = spare_temp;
                    read = source.data();
                    if (picture_as_neighbour) prev = source.data();
                }
                const PixelYC* const next = c.same_neighbours ? prev : images.next.data();
                FrameProcInfo info = images.Info(c);
                std::vector<uint8_t> flags(static_cast<size_t>(std::max(c.height, 0)), 0);
                std::vector<uint8_t> chunks(flags.size() * static_cast<size_t>(chunk_count), 0);
                const ChangedRows changed{flags.data(), 1, chunks.data(), chunk_count, chunk_count, marked_only};
                if (passes == 1) {
                    RepairPass(&table_, &info, prev, next, images.profile.data(), c.line_step, c.line_step == 2,
                               thresholds_, changed, read);
                } else {
                    RepairTwoPasses(&table_, &info, prev, next, images.profile.data(), c.line_step,
                                    c.line_step == 2, thresholds_, changed, read);
                }
                const Image& result = passes == 1 ? images.work : images.source;
                if (mode == Mode::kInPlace) {
                    full_result = result;
                    full_flags = flags;
                    full_chunks = chunks;
                } else {
                    if (read != nullptr) {
                        ASSERT_EQ(FirstDifference("source picture", c, drawn.source, source), "");
                    }
                    ASSERT_EQ(flags, full_flags);
                    ASSERT_EQ(chunks, full_chunks);
                }
                for (int32_t r = 0; r < c.height; ++r) {
                    const bool row_marked = flags[static_cast<size_t>(r)] != 0;
                    if (mode == Mode::kInPlace) (row_marked ? marked : unmarked) += 1;
                    for (int32_t x = 0; x < c.width; ++x) {
                        const bool chunk_marked = chunks[chunk_at(r, x)] != 0;
                        ASSERT_TRUE(row_marked || !chunk_marked) << "row " << r << " unmarked, a chunk of it marked";
                        const size_t i = static_cast<size_t>(r) * c.max_width + x;
                        if (chunk_marked || mode == Mode::kFromSource) {
                            ASSERT_EQ(std::memcmp(&result[i], &full_result[i], sizeof(PixelYC)), 0)
                                << "row " << r << ", column " << x << " differs from the pass in place";
                        }
                        if (chunk_marked || mode != Mode::kInPlace) continue;
                        unmarked_chunks += row_marked && x % kChangeChunk == 0;
                        ASSERT_EQ(std::memcmp(&result[i], &drawn.source[i], sizeof(PixelYC)), 0)
                            << "row " << r << (row_marked ? " is marked, but not the chunk of column " : " is unmarked but column ")
                            << x << ", which changed";
                    }
                }
            }
        }
    }
    EXPECT_GT(unmarked, 0);
    EXPECT_GT(marked, 0);
    EXPECT_GT(unmarked_chunks, 0);
}

void PassEquivalence::CompareDetectComb(uint32_t cases,
                                        const std::function<void(Generator&, Case&)>& reshape) {
    for (uint32_t seed = 1; seed <= cases; ++seed) {
        Generator g(seed);
        Case c = g.NextCase(seed);
        reshape(g, c);
        Use(c);
        const Image image = g.Source(c);
        const Image before = image;
        const Image map = g.Noise(c);
        Image expected_map = map;
        Image actual_map = map;
        FrameProcInfo info{};
        info.width = c.width;
        info.height = c.height;
        info.max_width = c.max_width;
        info.max_height = c.max_height;
        const bool display_map = g.Chance(50);
        const int32_t expected =
            DetectCombReference(&info, image.data(), expected_map.data(), display_map, thresholds_);
        const int32_t actual =
            DetectComb(&info, image.data(), actual_map.data(), display_map, thresholds_);
        const std::string difference = FirstDifference("comb map", c, expected_map, actual_map);
        ASSERT_EQ(expected, actual) << "comb count (" << GroupScanPath() << ")\n  case: " << c.Describe();
        ASSERT_TRUE(difference.empty())
            << difference << " (" << GroupScanPath() << ")\n  case: " << c.Describe();
        ASSERT_TRUE(FirstDifference("image", c, before, image).empty()) << c.Describe();
    }
}

TEST_F(PassEquivalence, DetectCombMatchesTheColumnByColumnForm) {
    CompareDetectComb(kCaseCount, [](Generator&, Case&) {});
}

// Rows of up to some thousand pixels, which the grouped loop takes in several
// strips, each with its own start and end.
TEST_F(PassEquivalence, DetectCombMatchesOnWideFrames) {
    CompareDetectComb(
        300,
        [](Generator& g, Case& c) {
            c.width = g.Uniform(1000, 4700);
            c.max_width = c.width + (g.Chance(50) ? g.Uniform(0, 9) : 0);
            c.height = g.Uniform(7, 12);
            c.max_height = c.height;
        });
}

}  // namespace
