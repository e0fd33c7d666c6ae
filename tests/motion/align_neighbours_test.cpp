// Motion-compensated neighbours: pans are undone exactly, still pictures
// stay as they are, nothing outside a picture is read, and a dropout in the
// current picture does not draw the neighbour onto itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "motion/align_neighbours.h"
#include "tools/seeded_random.h"

namespace {

using Picture = std::vector<PixelYC>;

// A wide textured scene that the pictures are cut from: random luma blurred
// over 5 x 5 pixels, as a camera's picture is smooth at the scale of a pixel,
// plus fine noise; random chroma.
struct Scene {
    int32_t width;
    int32_t height;
    Picture pixels;

    Scene(int32_t w, int32_t h, uint64_t seed) : width(w), height(h), pixels(static_cast<size_t>(w) * h) {
        SeededRandom random(seed);
        std::vector<int32_t> noise(pixels.size());
        for (int32_t& n : noise) n = random.Between(0, 4000);
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                int32_t sum = 0;
                for (int32_t dy = -2; dy <= 2; ++dy) {
                    for (int32_t dx = -2; dx <= 2; ++dx) {
                        sum += noise[static_cast<size_t>(std::clamp(y + dy, 0, h - 1)) * w + std::clamp(x + dx, 0, w - 1)];
                    }
                }
                pixels[static_cast<size_t>(y) * w + x] = {
                    static_cast<int16_t>(sum / 25 + random.Between(0, 63)),
                    static_cast<int16_t>(random.Between(-900, 900)), static_cast<int16_t>(random.Between(-900, 900))};
            }
        }
    }

    // The `w` × `h` picture whose top left pixel is the scene's (x, y).
    Picture Cut(int32_t x, int32_t y, int32_t w, int32_t h) const {
        Picture picture(static_cast<size_t>(w) * h);
        for (int32_t row = 0; row < h; ++row) {
            for (int32_t column = 0; column < w; ++column) {
                picture[static_cast<size_t>(row) * w + column] =
                    pixels[static_cast<size_t>(y + row) * width + x + column];
            }
        }
        return picture;
    }
};

bool Same(const PixelYC& a, const PixelYC& b) { return a.y == b.y && a.cb == b.cb && a.cr == b.cr; }

PictureView View(const Picture& picture, int32_t width, int32_t height) {
    return {picture.data(), width, height, width};
}

Picture Align(const Picture& neighbour, const Picture& current, int32_t width, int32_t height,
              const MotionSettings& settings = {}) {
    MotionScratch scratch;
    Picture out(neighbour.size());
    AlignNeighbour(neighbour.data(), View(current, width, height), settings, &scratch, out.data());
    return out;
}

struct Pan {
    int32_t width, height, dx, dy;
};

// The scene moves by (dx, dy) from the neighbour to the current picture.
// Every block that the neighbour saw whole comes out exactly; a block that
// reaches into the strip it never saw may take another vector.
TEST(AlignNeighbours, UndoesAnIntegerPanExceptTheUncoveredBorder) {
    const Pan pans[] = {{352, 240, 3, -2}, {352, 240, -17, 9}, {352, 240, 32, 0},   {352, 240, 0, -32},
                        {352, 240, -31, -29}, {720, 480, -32, 24}, {101, 77, 5, 4}, {64, 48, -6, 1}};
    const Scene scene(800, 560, 7);
    const int32_t block = MotionSettings{}.block;
    for (const Pan& pan : pans) {
        const int32_t margin = 40;
        const Picture current = scene.Cut(margin, margin, pan.width, pan.height);
        const Picture neighbour = scene.Cut(margin - pan.dx, margin - pan.dy, pan.width, pan.height);
        const Picture aligned = Align(neighbour, current, pan.width, pan.height);
        auto seen = [&](int32_t x, int32_t y) {
            return x + pan.dx >= 0 && x + pan.dx < pan.width && y + pan.dy >= 0 && y + pan.dy < pan.height;
        };
        int64_t wrong = 0;
        int64_t checked = 0;
        for (int32_t y0 = 0; y0 < pan.height; y0 += block) {
            for (int32_t x0 = 0; x0 < pan.width; x0 += block) {
                const int32_t x1 = std::min(x0 + block, pan.width) - 1;
                const int32_t y1 = std::min(y0 + block, pan.height) - 1;
                if (!seen(x0, y0) || !seen(x1, y0) || !seen(x0, y1) || !seen(x1, y1)) continue;
                for (int32_t y = y0; y <= y1; ++y) {
                    for (int32_t x = x0; x <= x1; ++x) {
                        const size_t i = static_cast<size_t>(y) * pan.width + x;
                        wrong += !Same(aligned[i], current[i]);
                        ++checked;
                    }
                }
            }
        }
        EXPECT_EQ(wrong, 0) << pan.width << " x " << pan.height << ", pan " << pan.dx << ", " << pan.dy;
        EXPECT_GT(checked, int64_t{pan.width} * pan.height / 3);
    }
}

TEST(AlignNeighbours, StillPicturesStayAsTheyAre) {
    const Scene scene(200, 120, 3);
    const Picture copy = scene.pixels;
    const Picture aligned = Align(copy, scene.pixels, scene.width, scene.height);
    for (size_t i = 0; i < aligned.size(); ++i) ASSERT_TRUE(Same(aligned[i], scene.pixels[i])) << "pixel " << i;

    // The current picture as its own neighbour (the ends of a clip) is
    // handed on as it is, and so is a still neighbour, without the copy.
    MotionScratch scratch;
    Picture out_previous(copy.size()), out_next(copy.size());
    const AlignedNeighbours both = AlignNeighbours(scene.pixels.data(), View(scene.pixels, 200, 120), copy.data(),
                                                   {}, &scratch, out_previous.data(), out_next.data());
    EXPECT_EQ(both.previous, scene.pixels.data());
    EXPECT_EQ(both.next, copy.data());
}

// A neighbour picture inside a larger buffer whose other pixels are a
// sentinel no picture holds: a pan that runs off every edge copies edge
// pixels, never the sentinel. The fields and the fields' rows are wider
// than the picture, as a field of a frame is.
TEST(AlignNeighbours, NeverReadsOutsideTheNeighbourPicture) {
    constexpr PixelYC kSentinel{32767, -32768, -32768};
    const Scene scene(400, 300, 11);
    const struct {
        int32_t dx, dy;
    } pans[] = {{30, 30}, {-30, -30}, {30, -30}, {-30, 30}};
    for (const auto& pan : pans) {
        constexpr int32_t kWidth = 120, kHeight = 90, kStride = 2 * kWidth, kAbove = 8;
        Picture buffer(static_cast<size_t>(kStride) * (kHeight + 2 * kAbove), kSentinel);
        Picture current_buffer = buffer;
        const Picture neighbour = scene.Cut(100 - pan.dx, 100 - pan.dy, kWidth, kHeight);
        const Picture current = scene.Cut(100, 100, kWidth, kHeight);
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                buffer[static_cast<size_t>(y + kAbove) * kStride + x] = neighbour[static_cast<size_t>(y) * kWidth + x];
                current_buffer[static_cast<size_t>(y + kAbove) * kStride + x] =
                    current[static_cast<size_t>(y) * kWidth + x];
            }
        }
        const size_t first = static_cast<size_t>(kAbove) * kStride;
        Picture out(buffer.size(), PixelYC{});
        MotionScratch scratch;
        AlignNeighbour(buffer.data() + first, {current_buffer.data() + first, kWidth, kHeight, kStride}, {},
                       &scratch, out.data() + first);
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                ASSERT_FALSE(Same(out[first + static_cast<size_t>(y) * kStride + x], kSentinel))
                    << "pan " << pan.dx << ", " << pan.dy << ": pixel " << x << ", " << y;
            }
        }
        for (const MotionVector& v : scratch.neighbours[0].field.vectors) {
            ASSERT_LE(std::abs(v.dx), ReachAtLevel(0, PyramidLevels(kWidth, {}), {}));
            ASSERT_LE(std::abs(v.dy), ReachAtLevel(0, PyramidLevels(kWidth, {}), {}));
        }
    }
}

// Black with a thin white line, as in rolling credits; the current picture
// also has a dropout, one line high, 14 lines above the line. Aligning the
// neighbour's line onto the dropout would make the dropout look like
// detail that was there before; the neighbour must stay where it is, so that
// the dropout still differs from it.
TEST(AlignNeighbours, ADropoutDoesNotDrawTheNeighbourOntoItself) {
    constexpr int32_t kWidth = 256, kHeight = 64;
    Picture neighbour(kWidth * kHeight, PixelYC{256, 0, 0});
    for (int32_t x = 0; x < kWidth; ++x) neighbour[34 * kWidth + x] = {3760, 0, 0};
    Picture current = neighbour;
    for (int32_t x = 16; x < 80; ++x) current[20 * kWidth + x] = {3760, 0, 0};
    const Picture aligned = Align(neighbour, current, kWidth, kHeight);
    for (size_t i = 0; i < aligned.size(); ++i) ASSERT_TRUE(Same(aligned[i], neighbour[i])) << "pixel " << i;
}

// The same over a moving textured scene: the pan is undone exactly under
// the dropout too.
TEST(AlignNeighbours, ADropoutOverAPanKeepsThePanVectors) {
    const Scene scene(400, 300, 5);
    constexpr int32_t kWidth = 160, kHeight = 96;
    const Picture clean = scene.Cut(50, 50, kWidth, kHeight);
    const Picture neighbour = scene.Cut(47, 52, kWidth, kHeight);
    Picture current = clean;
    for (int32_t x = 20; x < 80; ++x) current[37 * kWidth + x] = {4000, 0, 0};
    const Picture aligned = Align(neighbour, current, kWidth, kHeight);
    for (int32_t y = 2; y < kHeight; ++y) {
        for (int32_t x = 0; x + 3 < kWidth; ++x) {
            const size_t i = static_cast<size_t>(y) * kWidth + x;
            ASSERT_TRUE(Same(aligned[i], clean[i])) << "pixel " << x << ", " << y;
        }
    }
}

}  // namespace
