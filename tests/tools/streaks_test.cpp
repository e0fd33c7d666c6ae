// The streak generator: what it draws, where, and how it treats broken input.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "tests/named_case.h"
#include "tools/luma_samples.h"
#include "tools/run_streaks.h"
#include "tools/seeded_random.h"
#include "video/byte_source.h"
#include "video/frame_layout.h"
#include "video/y4m_reader.h"

namespace {

// Each entry of frames holds one whole frame, the luma plane first, so offsets from LayoutOf and
// sample indexes made from row and column apply to it directly.
struct Clip {
    Y4mFormat format;
    std::vector<std::vector<uint8_t>> frames;
};

ByteSource SourceOf(const std::string& bytes) {
    // The span does not own the bytes, so callers keep the string alive as long as the source is
    // in use.
    return MemorySource(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// A clip of textured frames (luma 40..200 on the 8-bit scale), as Y4M bytes.
std::string MakeClip(const std::string& header, int frame_count) {
    Y4mFormat format;
    EXPECT_EQ(ParseY4mHeader(header, &format), "");
    const FrameLayout layout = LayoutOf(format);
    std::string out = header + "\n";
    // The fixed seed gives the same clip for the same header and frame count. Luma from 40 to 200
    // leaves room for a weak offset of up to 34 either way, 6 to 234, without clipping; at 10 bits
    // the range becomes 160 to 800.
    SeededRandom random(99);
    std::vector<uint8_t> frame(layout.frame_bytes);
    const size_t luma = static_cast<size_t>(format.width) * format.height;
    for (int f = 0; f < frame_count; ++f) {
        for (size_t i = 0; i < luma; ++i)
            WriteSample(frame.data(), i, format.bit_depth, random.Between(40, 200) << (format.bit_depth - 8));
        for (size_t i = layout.luma_bytes; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 7);
        out += "FRAME\n";
        out.append(frame.begin(), frame.end());
    }
    return out;
}

Clip ParseClip(const std::string& bytes) {
    const ByteSource source = SourceOf(bytes);
    Clip clip;
    EXPECT_EQ(ReadY4mHeader(source, &clip.format), "");
    std::vector<uint8_t> frame(LayoutOf(clip.format).frame_bytes);
    // The loop ends on the end of the stream and on a broken frame alike, so a test that needs the
    // stream complete has to check the number of frames.
    while (ReadY4mFrame(source, frame.data(), frame.size()).status == FrameRead::kFrame)
        clip.frames.push_back(frame);
    return clip;
}

std::string ContentsOf(std::FILE* file) {
    std::string bytes;
    // A stream that was written to has to be repositioned before it may be read. The file is
    // closed below, so the caller must not use it again.
    std::rewind(file);
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
    std::fclose(file);
    return bytes;
}

struct Output {
    int status;
    std::string noisy, mask, errors;
};

// A file of this test's own in the temporary folder. Not std::tmpfile: the
// Windows C library names its files by the clock and opens them without
// O_EXCL, so test programs started at the same moment under Wine could get
// one file between them, or none.
std::filesystem::path ScratchPath(const char* role) {
    static int made = 0;
    // This is null outside a running test, so the function is for test bodies and what they call.
    // The hash keeps apart different tests running at once in separate processes, and the counter
    // keeps apart the files made within one.
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string test_name = std::string(test->test_suite_name()) + "." + test->name();
    const std::string name = "rokina-streaks-" + std::to_string(std::hash<std::string>{}(test_name)) + "-" +
                             role + "-" + std::to_string(made++);
    return std::filesystem::temp_directory_path() / name;
}

Output RunOn(const std::string& input, const StreakOptions& options) {
    const std::filesystem::path noisy_path = ScratchPath("noisy");
    const std::filesystem::path mask_path = ScratchPath("mask");
    // Binary mode matters on Windows, where text mode would rewrite line feeds inside the picture
    // bytes.
    std::FILE* noisy = std::fopen(noisy_path.string().c_str(), "w+b");
    std::FILE* mask = std::fopen(mask_path.string().c_str(), "w+b");
    // This text and the status -1 stay in place when either file cannot be opened, so a test that
    // prints the errors says why it failed.
    Output output{-1, {}, {}, "cannot make the scratch files " + noisy_path.string() + " and " + mask_path.string()};
    if (noisy != nullptr && mask != nullptr) {
        std::ostringstream errors;
        output.status = RunStreaks(SourceOf(input), "clip.y4m", noisy, mask, options, errors);
        output.errors = errors.str();
        output.noisy = ContentsOf(noisy);
        output.mask = ContentsOf(mask);
    } else {
        if (noisy != nullptr) std::fclose(noisy);
        if (mask != nullptr) std::fclose(mask);
    }
    // The files are closed by now, which Windows generally needs before it deletes them. The
    // error_code overload reports a failure without throwing, and a file that stays behind does
    // not fail the test.
    std::error_code ignored;
    std::filesystem::remove(noisy_path, ignored);
    std::filesystem::remove(mask_path, ignored);
    return output;
}

int Luma(const Clip& clip, size_t frame, int row, int column) {
    return ReadSample(clip.frames[frame].data(), static_cast<size_t>(row) * clip.format.width + column,
                      clip.format.bit_depth);
}

constexpr const char* kHeader420 = "YUV4MPEG2 W96 H64 F25:1 Ip A1:1 C420jpeg";

TEST(Streaks, SameSeedSamePictureOtherSeedOtherPicture) {
    const std::string clip = MakeClip(kHeader420, 3);
    StreakOptions options;
    options.seed = 7;
    const Output first = RunOn(clip, options);
    const Output again = RunOn(clip, options);
    options.seed = 8;
    const Output other = RunOn(clip, options);
    ASSERT_EQ(first.status, 0) << first.errors;
    EXPECT_EQ(first.noisy, again.noisy);
    EXPECT_EQ(first.mask, again.mask);
    EXPECT_NE(first.mask, other.mask);

    const Clip mask = ParseClip(first.mask);
    ASSERT_EQ(mask.frames.size(), 3u);
    EXPECT_NE(mask.frames[0], mask.frames[1]) << "every frame gets its own streaks";
    EXPECT_NE(mask.frames[1], mask.frames[2]);
}

struct ShapeCase : NamedCase {
    const char* header;
    StreakOptions options;
};

class StreakShape : public testing::TestWithParam<ShapeCase> {};

TEST_P(StreakShape, MaskIsExactlyTheChangedLumaInOneLineRunsWithinLengthBounds) {
    const ShapeCase& c = GetParam();
    const std::string input = MakeClip(c.header, 2);
    const Output out = RunOn(input, c.options);
    ASSERT_EQ(out.status, 0) << out.errors;
    const Clip clean = ParseClip(input);
    const Clip noisy = ParseClip(out.noisy);
    const Clip mask = ParseClip(out.mask);
    ASSERT_EQ(noisy.format.header_line, clean.format.header_line);
    ASSERT_FALSE(mask.format.has_chroma);
    ASSERT_EQ(mask.format.bit_depth, 8);
    ASSERT_EQ(noisy.frames.size(), 2u);
    ASSERT_EQ(mask.frames.size(), 2u);
    const int width = clean.format.width;
    const int height = clean.format.height;

    bool even_row = false, odd_row = false;
    for (size_t f = 0; f < 2; ++f) {
        const auto& m = mask.frames[f];
        // A row above or below the picture counts as unmarked, so the first and last rows need no
        // special case in the neighbour check.
        auto marked = [&](int r, int x) {
            return r >= 0 && r < height && m[static_cast<size_t>(r) * width + x] == 255;
        };
        int streaks = 0;
        for (int r = 0; r < height; ++r) {
            int run = 0;
            // x runs one past the last column so that a streak touching the right edge is closed
            // and measured as well.
            for (int x = 0; x <= width; ++x) {
                if (x < width) {
                    const size_t i = static_cast<size_t>(r) * width + x;
                    ASSERT_TRUE(m[i] == 0 || m[i] == 255);
                    // This holds both ways: a masked pixel must differ from the clean one, and an
                    // unmasked pixel must be untouched, so a streak may not draw the luma that was
                    // already there.
                    ASSERT_EQ(m[i] == 255, Luma(noisy, f, r, x) != Luma(clean, f, r, x))
                        << "frame " << f << " row " << r << " column " << x;
                }
                if (x < width && marked(r, x)) {
                    EXPECT_FALSE(marked(r - 1, x) || marked(r + 1, x)) << "one line high, row " << r;
                    ++run;
                } else if (run > 0) {
                    // Two streaks that touched on one line would be read as a single run and upset
                    // the exact count below, so the generator has to keep a gap between them.
                    EXPECT_GE(run, c.options.min_length);
                    EXPECT_LE(run, c.options.max_length);
                    ++streaks;
                    (r % 2 == 0 ? even_row : odd_row) = true;
                    run = 0;
                }
            }
        }
        EXPECT_EQ(streaks, c.options.count) << "frame " << f;
        const size_t luma_bytes = LayoutOf(clean.format).luma_bytes;
        // For a mono clip both ranges are empty and compare equal.
        EXPECT_TRUE(std::equal(clean.frames[f].begin() + luma_bytes, clean.frames[f].end(),
                               noisy.frames[f].begin() + luma_bytes))
            << "chroma stays as it was";
    }
    EXPECT_TRUE(even_row && odd_row) << "streaks land in both fields";
}

// The formats vary what the drawing depends on: an odd width and height, samples of two bytes, a
// clip without chroma, and very short streaks.
INSTANTIATE_TEST_SUITE_P(
    Formats, StreakShape,
    testing::Values(ShapeCase{{"Yuv420"}, kHeader420, {1, 12, 4, 60, 0.25}},
                    ShapeCase{{"Yuv422OddSize"}, "YUV4MPEG2 W61 H33 F30000:1001 It C422", {2, 8, 5, 9, 0.5}},
                    ShapeCase{{"Yuv444TenBit"}, "YUV4MPEG2 W80 H40 F25:1 C444p10", {3, 10, 4, 30, 0.25}},
                    ShapeCase{{"MonoShort"}, "YUV4MPEG2 W70 H30 F25:1 Cmono", {4, 6, 1, 3, 0.0}}),
    CaseName());

// Strong streaks are near white or near black and stand well out of the
// picture; weak ones are faint offsets of 8 to 32 levels (plus a little jitter).
TEST(Streaks, StrongStreaksStandOutWeakOnesAreFaint) {
    const std::string input = MakeClip(kHeader420, 1);
    const Clip clean = ParseClip(input);
    // A share of 0 makes the streaks all strong and 1 makes them all weak, so one rule fits each
    // masked pixel of a run.
    for (const double weak_share : {0.0, 1.0}) {
        StreakOptions options;
        options.weak_share = weak_share;
        options.count = 20;
        const Output out = RunOn(input, options);
        const Clip noisy = ParseClip(out.noisy);
        const Clip mask = ParseClip(out.mask);
        const int width = clean.format.width;
        for (int r = 0; r < clean.format.height; ++r) {
            for (int x = 0; x < width; ++x) {
                if (mask.frames[0][static_cast<size_t>(r) * width + x] == 0) continue;
                const int value = Luma(noisy, 0, r, x);
                const int change = std::abs(value - Luma(clean, 0, r, x));
                if (weak_share == 0.0) {
                    // The clean texture stays within 40 to 200, so a strong streak's value lies
                    // outside the range of the picture.
                    EXPECT_TRUE(value >= 213 || value <= 34) << value;
                } else {
                    // The bounds are 8 less 2 and 32 plus 2 levels, the jitter included.
                    EXPECT_GE(change, 6);
                    EXPECT_LE(change, 34);
                }
            }
        }
    }
}

TEST(Streaks, CutShortFrameKeepsTheCompleteOnesAndSaysWhere) {
    std::string input = MakeClip(kHeader420, 3);
    // A frame of this header takes 96 * 64 * 3 / 2 = 9216 bytes, so the cut falls inside the third
    // frame, which the message calls frame 2 as it counts from 0. The two before it must reach
    // both outputs.
    input.resize(input.size() - 100);
    const Output out = RunOn(input, StreakOptions{});
    EXPECT_EQ(out.status, 1);
    EXPECT_NE(out.errors.find("clip.y4m: frame 2"), std::string::npos) << out.errors;
    EXPECT_NE(out.errors.find("ends inside the frame"), std::string::npos) << out.errors;
    EXPECT_EQ(ParseClip(out.noisy).frames.size(), 2u);
    EXPECT_EQ(ParseClip(out.mask).frames.size(), 2u);
}

TEST(Streaks, BrokenInputIsNamedAndNothingIsDrawn) {
    const Output out = RunOn("RIFF....", StreakOptions{});
    EXPECT_EQ(out.status, 1);
    EXPECT_NE(out.errors.find("streaks: clip.y4m: not a YUV4MPEG2 stream"), std::string::npos) << out.errors;
    // Not even a stream header may be written once the input's own header is refused.
    EXPECT_EQ(out.noisy, "");
}

}  // namespace
