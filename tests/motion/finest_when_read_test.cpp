// The finest levels of the search found block by block when read: each
// vector, found in any order, through the block shifts or all at once, is
// the one the whole search gives, on random and on real pictures, whole and
// by field, with blocks that the picture's edge cuts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "motion/align_neighbours.h"
#include "motion/motion_search.h"
#include "tools/seeded_random.h"

namespace {

using Picture = std::vector<PixelYC>;

struct Clip {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<Picture> frames;  // three or more
};

// Lumas of a 12-bit picture from 8-bit samples.
Picture FromSamples(const std::vector<uint8_t>& samples) {
    Picture picture(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) picture[i] = {static_cast<int16_t>(samples[i] * 16), 0, 0};
    return picture;
}

// A blurred random scene, seen through a window that pans by (dx, dy) per
// frame (at most 25 each way), with a square that moves on its own the
// other way and fine noise that differs from frame to frame.
Clip RandomClip(int32_t width, int32_t height, uint64_t seed, int32_t dx = 3, int32_t dy = -2) {
    SeededRandom random(seed);
    const int32_t side = std::max(width, height) + 120;
    std::vector<int32_t> noise(static_cast<size_t>(side) * side);
    for (int32_t& n : noise) n = random.Between(0, 255);
    std::vector<uint8_t> scene(noise.size());
    for (int32_t y = 0; y < side; ++y) {
        for (int32_t x = 0; x < side; ++x) {
            int32_t sum = 0;
            for (int32_t d = -2; d <= 2; ++d) {
                sum += noise[static_cast<size_t>(std::clamp(y + d, 0, side - 1)) * side + x] +
                       noise[static_cast<size_t>(y) * side + std::clamp(x + d, 0, side - 1)];
            }
            scene[static_cast<size_t>(y) * side + x] = static_cast<uint8_t>(sum / 10);
        }
    }
    Clip clip{width, height, {}};
    for (int32_t n = 0; n < 3; ++n) {
        std::vector<uint8_t> samples(static_cast<size_t>(width) * height);
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                const int32_t sx = x + 60 + dx * n;
                const int32_t sy = y + 60 + dy * n;
                const bool in_square = x >= width / 3 + 5 * n && x < width / 3 + 5 * n + 40 && y >= height / 4 &&
                                       y < height / 4 + 30;
                const int32_t value = in_square ? 255 - scene[static_cast<size_t>(y + 3) * side + x + 7 - 5 * n]
                                                : scene[static_cast<size_t>(sy) * side + sx];
                samples[static_cast<size_t>(y) * width + x] =
                    static_cast<uint8_t>(std::clamp(value + random.Between(-3, 3), 0, 255));
            }
        }
        clip.frames.push_back(FromSamples(samples));
    }
    return clip;
}

// Frames 0, 4 and 8 of the sample footage (people walking past a still
// camera), through ffmpeg, each cut `width` × `height` from a window that
// pans by (5, -3) per frame; empty when the footage or ffmpeg is missing.
Clip RealClip(int32_t width, int32_t height) {
    constexpr int32_t kFootageWidth = 768;
    constexpr int32_t kFootageHeight = 576;
    const char* sample = "/usr/share/doc/opencv-doc/examples/data/vtest.avi";
    Clip clip{width, height, {}};
    if (FILE* file = std::fopen(sample, "rb")) {
        std::fclose(file);
    } else {
        return clip;
    }
    const std::string command = "ffmpeg -v error -i " + std::string(sample) +
                                " -vf \"select='not(mod(n\\,4))'\" -frames:v 3 -f rawvideo -pix_fmt gray -";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return clip;
    std::vector<uint8_t> footage(static_cast<size_t>(kFootageWidth) * kFootageHeight);
    std::vector<uint8_t> samples(static_cast<size_t>(width) * height);
    for (int32_t n = 0; std::fread(footage.data(), 1, footage.size(), pipe) == footage.size(); ++n) {
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* from = footage.data() + static_cast<ptrdiff_t>(20 - 3 * n + y) * kFootageWidth + 5 * n;
            std::copy_n(from, width, samples.data() + static_cast<ptrdiff_t>(y) * width);
        }
        clip.frames.push_back(FromSamples(samples));
    }
    pclose(pipe);
    if (clip.frames.size() < 3) clip.frames.clear();
    return clip;
}

// The picture of frame `n` that the search sees: the whole frame (first 0,
// step 1) or a field (first 0 or 1, step 2).
struct Part {
    int32_t first;
    int32_t step;
};

LumaPyramid PyramidOfPart(const Clip& clip, size_t n, const Part& part, const MotionSettings& settings) {
    LumaPyramid pyramid;
    const int32_t rows = (clip.height - part.first + part.step - 1) / part.step;
    BuildLumaPyramid(clip.frames[n].data() + static_cast<ptrdiff_t>(part.first) * clip.width, clip.width, rows,
                     part.step * clip.width, settings, &pyramid);
    return pyramid;
}

int64_t Moved(const MotionField& field) {
    return std::count_if(field.vectors.begin(), field.vectors.end(),
                         [](const MotionVector& v) { return v != MotionVector{}; });
}

// Every block's vector, found when read in a random order, through the
// shifts at a random pixel of the block, and the rest at once, against the
// whole search's.
void ExpectFinestWhenReadAsWhole(const Clip& clip, const Part& part, int32_t block) {
    MotionSettings settings;
    settings.block = block;
    const LumaPyramid current = PyramidOfPart(clip, 1, part, settings);
    int64_t moved = 0;
    for (const size_t neighbour_index : {size_t{0}, size_t{2}}) {
        const LumaPyramid neighbour = PyramidOfPart(clip, neighbour_index, part, settings);
        std::vector<MotionField> coarse;
        MotionField whole;
        EstimateMotion(current, neighbour, settings, &coarse, &whole);
        moved += Moved(whole);

        std::vector<MotionField> lazy_coarse;
        MotionField field;
        LazyLevels lazy;
        EstimateMotion(current, neighbour, settings, &lazy_coarse, &field, &lazy);
        const LazyLevel& finest = lazy.levels[0];
        ASSERT_EQ(finest.field, &field);
        ASSERT_EQ(field.columns, whole.columns);
        ASSERT_EQ(field.rows, whole.rows);
        for (const MotionVector& v : field.vectors) ASSERT_EQ(v, kVectorNotFound);

        // Two thirds of the blocks read in a random order, through the
        // shifts at a pixel inside each; the rest found together.
        std::vector<int32_t> order(field.vectors.size());
        std::iota(order.begin(), order.end(), 0);
        SeededRandom random(static_cast<uint64_t>(block) * 31 + neighbour_index);
        for (size_t i = order.size(); i > 1; --i) {
            std::swap(order[i - 1], order[static_cast<size_t>(random.Between(0, static_cast<int>(i) - 1))]);
        }
        const BlockShifts shifts = ShiftsOf(field, FindLazyVector, &finest);
        const int32_t rows = current.levels[0].height;
        for (size_t i = 0; i < order.size() * 2 / 3; ++i) {
            const int32_t column = order[i] % field.columns;
            const int32_t row = order[i] / field.columns;
            const int32_t x = std::min(column * block + random.Between(0, block - 1), clip.width - 1);
            const int32_t k = std::min(row * block + random.Between(0, block - 1), rows - 1);
            ASSERT_EQ(shifts.Of(k, x), whole.At(column, row)) << "block " << column << ", " << row;
            // Read again: found once, the same.
            ASSERT_EQ(shifts.Of(row * block, column * block), whole.At(column, row));
        }
        FindEveryLazyVector(finest);
        for (int32_t row = 0; row < field.rows; ++row) {
            for (int32_t column = 0; column < field.columns; ++column) {
                ASSERT_EQ(field.At(column, row), whole.At(column, row)) << "block " << column << ", " << row;
            }
        }
    }
    // The pictures move.
    EXPECT_GT(moved, 0);
}

struct Case {
    const char* name;
    bool real;
    int32_t width, height;
};

class FinestWhenRead : public testing::TestWithParam<Case> {};

TEST_P(FinestWhenRead, GivesTheWholeSearchsVectors) {
    const Case& c = GetParam();
    const Clip clip = c.real ? RealClip(c.width, c.height) : RandomClip(c.width, c.height, 7);
    if (clip.frames.empty()) GTEST_SKIP() << "no sample footage or ffmpeg";
    for (const Part part : {Part{0, 1}, Part{0, 2}, Part{1, 2}}) {
        for (const int32_t block : {16, 12, 7}) {
            SCOPED_TRACE(testing::Message() << "rows from " << part.first << " by " << part.step << ", block "
                                            << block);
            ExpectFinestWhenReadAsWhole(clip, part, block);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, FinestWhenRead,
                         testing::Values(Case{"random", false, 333, 219}, Case{"random_small", false, 120, 70},
                                         Case{"real", true, 750, 550}),
                         [](const testing::TestParamInfo<Case>& param) { return param.param.name; });

// The neighbours' motion with the finest level left to be read: the same
// fields as the whole search's once found, with the next neighbour on a
// thread of its own or not, and one field for two neighbours that are one
// picture.
TEST(FinestWhenRead, NeighbourMotionAsTheWholeSearchFindsIt) {
    const Clip clip = RandomClip(400, 240, 9);
    const PictureView current{clip.frames[1].data(), clip.width, clip.height, clip.width};
    for (const bool own_thread : {true, false}) {
        for (const bool one_picture : {false, true}) {
            MotionSettings settings;
            settings.next_on_own_thread = own_thread;
            const PixelYC* previous = clip.frames[0].data();
            const PixelYC* next = one_picture ? previous : clip.frames[2].data();
            MotionScratch whole_scratch;
            const NeighbourMotion whole =
                EstimateNeighbourMotion(previous, current, next, settings, &whole_scratch);
            MotionScratch scratch;
            const NeighbourMotion read = EstimateNeighbourMotion(previous, current, next, settings, &scratch, {}, true);
            ASSERT_NE(whole.previous, nullptr);
            ASSERT_NE(whole.next, nullptr);
            ASSERT_NE(read.previous_finest, nullptr);
            ASSERT_NE(read.next_finest, nullptr);
            EXPECT_EQ(read.next_finest == read.previous_finest, one_picture);
            EXPECT_EQ(read.next == read.previous, one_picture);
            FindEveryLazyVector(*read.previous_finest);
            FindEveryLazyVector(*read.next_finest);
            EXPECT_EQ(read.previous->vectors, whole.previous->vectors);
            EXPECT_EQ(read.next->vectors, whole.next->vectors);
        }
    }
}

// The finest levels have narrow margins; a block that reaches past them is
// gathered as a margin as wide as the search's reach would hold it: the
// same vectors as from such pyramids, on pans fast enough to match blocks
// far past the picture's edge.
TEST(FinestWhenRead, NarrowMarginsGiveTheVectorsOfWideOnes) {
    for (const auto& [dx, dy] : {std::pair{23, -17}, std::pair{-25, 25}, std::pair{3, -2}}) {
        const Clip clip = RandomClip(500, 300, 11, dx, dy);
        const MotionSettings settings;
        const int32_t levels = PyramidLevels(clip.width, settings);
        auto pyramids = [&](size_t n, bool wide) {
            LumaPyramid pyramid;
            BuildLumaPyramid(clip.frames[n].data(), clip.width, clip.height, clip.width, settings, &pyramid);
            if (!wide) return pyramid;
            std::vector<int32_t> margins;
            for (int32_t l = 0; l <= levels; ++l) margins.push_back(ReachAtLevel(l, levels, settings));
            BuildLumaLevels(LumaSource::Pixels(clip.frames[n].data(), clip.width), clip.width, clip.height,
                            settings.despike, margins.data(), levels + 1, pyramid.levels.data());
            return pyramid;
        };
        const LumaPyramid current = pyramids(1, false);
        const LumaPyramid wide_current = pyramids(1, true);
        ASSERT_LT(current.levels[0].margin, wide_current.levels[0].margin);
        int64_t past_margin = 0;
        for (const size_t n : {size_t{0}, size_t{2}}) {
            std::vector<MotionField> coarse;
            MotionField narrow;
            MotionField wide;
            EstimateMotion(current, pyramids(n, false), settings, &coarse, &narrow);
            EstimateMotion(wide_current, pyramids(n, true), settings, &coarse, &wide);
            EXPECT_EQ(narrow.vectors, wide.vectors) << "pan " << dx << ", " << dy << ", neighbour " << n;
            for (int32_t row = 0; row < narrow.rows; ++row) {
                for (int32_t column = 0; column < narrow.columns; ++column) {
                    const MotionVector v = narrow.At(column, row);
                    const int32_t x = column * settings.block + v.dx;
                    const int32_t y = row * settings.block + v.dy;
                    const int32_t m = current.levels[0].margin;
                    past_margin += x < -m || y < -m || x + settings.block > clip.width + m ||
                                   y + settings.block > clip.height + m;
                }
            }
        }
        if (std::abs(dx) > 20) {
            EXPECT_GT(past_margin, 0) << "pan " << dx << ", " << dy;
        }
    }
}

}  // namespace
