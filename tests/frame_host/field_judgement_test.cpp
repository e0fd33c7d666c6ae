#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "frame_host/field_judgement.h"
#include "frame_host/filter_host.h"
#include "video/frame_layout.h"
#include "video/picture_conversion.h"
#include "video/y4m_format.h"

// The comb judgement taken band by band as the conversion writes the
// picture, against the judgement of the whole picture once it is written.

namespace {

std::unique_ptr<FilterHost> EngineHost(int32_t comb_level) {
    int32_t track[kTrackCount];
    int32_t check[kCheckCount];
    for (int i = 0; i < kTrackCount; ++i) track[i] = kTrackSettings[i].initial;
    for (int i = 0; i < kCheckCount; ++i) check[i] = kCheckSettings[i].initial;
    check[kCheckInterlace] = 1;
    auto host = std::make_unique<FilterHost>();
    ConnectEngine(track, check, host.get());
    host->thresholds.comb_level = comb_level;
    return host;
}

// How the luma of a test frame's samples is drawn.
enum class Look {
    kNoise,    // every sample random
    kWoven,    // a smooth picture whose rows alternate between two levels in a band, the rest smooth
    kStripes,  // every other row far apart across the whole frame: a hit nearly everywhere
};

struct Frame {
    FrameLayout layout;
    FrameScales scales;
    std::vector<uint8_t> samples;
};

Frame MakeFrame(const std::string& colour, int32_t width, int32_t height, Look look, uint32_t seed) {
    Y4mFormat format;
    std::ostringstream header_text;
    header_text << "YUV4MPEG2 W" << width << " H" << height << " F25:1 " << colour;
    const std::string header = header_text.str();
    EXPECT_EQ(ParseY4mHeader(header, &format), "") << header;
    Frame frame{LayoutOf(format), MakeFrameScales(format), {}};
    frame.samples.resize(frame.layout.frame_bytes);
    std::mt19937 random(seed);
    const uint32_t top = (1u << format.bit_depth) - 1;
    const auto put = [&](size_t index, uint32_t value) {
        value = std::min(value, top);
        if (frame.layout.bytes_per_sample == 1) {
            frame.samples[index] = static_cast<uint8_t>(value);
        } else {
            frame.samples[2 * index] = static_cast<uint8_t>(value & 0xff);
            frame.samples[2 * index + 1] = static_cast<uint8_t>(value >> 8);
        }
    };
    const size_t samples = frame.layout.frame_bytes / frame.layout.bytes_per_sample;
    for (size_t i = 0; i < samples; ++i) put(i, random() & top);
    for (int32_t r = 0; r < height && look != Look::kNoise; ++r) {
        for (int32_t c = 0; c < width; ++c) {
            const bool combed = look == Look::kStripes || (r > height / 4 && r < height / 2 + 5);
            const uint32_t smooth = top / 4 + static_cast<uint32_t>((c * 3 + r) % 17) * (top / 64);
            const uint32_t value = combed && (r % 2 == 1) ? smooth + top / 2 + (random() % 5) : smooth;
            put(static_cast<size_t>(r) * static_cast<size_t>(width) + static_cast<size_t>(c), value);
        }
    }
    return frame;
}

// The frame's picture, converted whole.
std::vector<PixelYC> PictureOf(const Frame& frame) {
    std::vector<PixelYC> picture(static_cast<size_t>(frame.layout.width) * static_cast<size_t>(frame.layout.height));
    SamplesToPicture(frame.layout, frame.scales, frame.samples.data(), picture.data());
    return picture;
}

const char* const kFormats[] = {"C420jpeg", "C420mpeg2 XCOLORRANGE=FULL", "C422", "C444", "Cmono", "C411",
                                "C420p10",  "C422p10",                    "C444p12", "C420p16", "Cmono16"};

struct Size {
    int32_t width;
    int32_t height;
};
// Heights below, at and just past the seven rows of a hit, around the
// conversion's bands; widths with and without columns past the last whole
// group of the grouped loops.
constexpr Size kSizes[] = {{16, 1}, {16, 6}, {17, 7}, {9, 8}, {33, 31}, {40, 32}, {23, 33},
                           {64, 38}, {100, 65}, {7, 97}, {130, 70}};
// Levels of the grouped loops (the default one among them) and beyond
// 16 bits, where the column-by-column form measures.
constexpr int32_t kCombLevels[] = {0, 30, 300, 4000, 32767, 40000};

TEST(BandedJudgement, CountsAsTheWholePictureDoesForEveryFormatSizeAndLevel) {
    uint32_t seed = 1;
    for (const char* colour : kFormats) {
        for (const Size& size : kSizes) {
            for (const Look look : {Look::kNoise, Look::kWoven, Look::kStripes}) {
                const Frame frame = MakeFrame(colour, size.width, size.height, look, seed++);
                std::vector<PixelYC> picture(static_cast<size_t>(size.width) * static_cast<size_t>(size.height));
                std::vector<PixelYC> whole(picture.size());
                SamplesToPicture(frame.layout, frame.scales, frame.samples.data(), whole.data());
                for (const int32_t level : kCombLevels) {
                    const auto host = EngineHost(level);
                    const FieldDecision expected = JudgePicture(*host, whole.data(), size.width, size.height);
                    ASSERT_GE(expected.comb_hits, 0);
                    const FieldDecision fused = ConvertAndDecide(
                        *host, {FieldRule::kFromPicture, FieldReason::kPicture}, frame.layout.chroma_shift_y,
                        size.width, size.height, picture.data(), nullptr,
                        [&](ChromaRows rows, const ConvertedRows& converted) {
                            SamplesToPicture(frame.layout, frame.scales, frame.samples.data(), picture.data(),
                                             nullptr, rows, converted);
                        });
                    std::ostringstream what;
                    what << colour << " " << size.width << "x" << size.height << " look "
                         << static_cast<int>(look) << " level " << level;
                    EXPECT_EQ(fused.comb_hits, expected.comb_hits) << what.str();
                    EXPECT_EQ(fused.by_field, expected.by_field) << what.str();
                    EXPECT_EQ(fused.reason, FieldReason::kPicture) << what.str();
                }
            }
        }
    }
}

// The judgement must not depend on where the writer reports its rows: in
// ones, in irregular bands, all at the end, or not at all.
TEST(BandedJudgement, CountsTheSameWhereverTheRowsAreReported) {
    const int32_t width = 37;
    const int32_t height = 90;
    const std::vector<PixelYC> picture = PictureOf(MakeFrame("C420jpeg", width, height, Look::kWoven, 7));
    const auto host = EngineHost(30);
    const FieldDecision expected = JudgePicture(*host, picture.data(), width, height);
    ASSERT_GT(expected.comb_hits, 0);
    const std::vector<std::vector<int32_t>> reports = {
        {}, {height}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {4, 9, 10, 40, 41, 89}, {7, 7, 30, 200}};
    for (size_t i = 0; i < reports.size(); ++i) {
        BandedJudgement judgement(*host, picture.data(), width, height, width);
        for (const int32_t rows : reports[i]) judgement.RowsWritten(rows);
        EXPECT_EQ(judgement.Decision().comb_hits, expected.comb_hits) << "reports " << i;
    }
    // Step by step, every row.
    BandedJudgement judgement(*host, picture.data(), width, height, width);
    for (int32_t rows = 0; rows <= height; ++rows) judgement.RowsWritten(rows);
    EXPECT_EQ(judgement.Decision().comb_hits, expected.comb_hits);
}

// A frame that goes whole as its request says is judged as it is converted
// too, for its frame call to judge from the count, unless the comb map (which
// the filter measures itself) is shown, the comb judgement is off, or the
// conversion tells of no rows (then nothing would come of it but a sweep).
TEST(BandedJudgement, AWholeFrameGetsTheCountItsFrameCallJudgesFrom) {
    const int32_t width = 40;
    const int32_t height = 70;
    const Frame frame = MakeFrame("C420jpeg", width, height, Look::kWoven, 11);
    const std::vector<PixelYC> whole = PictureOf(frame);
    std::vector<PixelYC> picture(whole.size());
    const ConvertPicture by_bands = [&](ChromaRows rows, const ConvertedRows& converted) {
        SamplesToPicture(frame.layout, frame.scales, frame.samples.data(), picture.data(), nullptr, rows, converted);
    };
    struct Case {
        const char* name;
        FieldRequest request;
        bool map;
        bool interlace;
        bool counted;
    };
    const Case cases[] = {
        {"whole by the option", {FieldRule::kWhole, FieldReason::kOption}, false, true, true},
        {"whole by the tag", {FieldRule::kWhole, FieldReason::kTag}, false, true, true},
        {"whole, the comb map shown", {FieldRule::kWhole, FieldReason::kOption}, true, true, false},
        {"whole, the comb judgement off", {FieldRule::kWhole, FieldReason::kDefault}, false, false, false},
        {"by field by the tag", {FieldRule::kByField, FieldReason::kTag}, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto host = EngineHost(30);
        host->check[kCheckShowCombMap] = c.map ? 1 : 0;
        host->check[kCheckInterlace] = c.interlace ? 1 : 0;
        const FieldDecision expected = JudgePicture(*host, whole.data(), width, height);
        const FieldDecision decision =
            ConvertAndDecide(*host, c.request, 1, width, height, picture.data(), nullptr, by_bands);
        EXPECT_EQ(decision.by_field, c.request.rule == FieldRule::kByField);
        EXPECT_EQ(decision.reason, c.request.reason);
        EXPECT_EQ(decision.comb_hits, c.counted ? expected.comb_hits : -1);
        if (c.counted) {
            EXPECT_GT(decision.comb_hits, 0);
        }
        const FieldDecision unbanded = ConvertAndDecide(
            *host, c.request, 1, width, height, picture.data(), nullptr,
            [&](ChromaRows rows) {
                SamplesToPicture(frame.layout, frame.scales, frame.samples.data(), picture.data(), nullptr, rows);
            });
        EXPECT_EQ(unbanded.comb_hits, -1);
    }
}

TEST(BandedJudgement, OffLeavesTheFrameWholeByDefault) {
    auto host = EngineHost(30);
    host->check[kCheckInterlace] = 0;
    const std::vector<PixelYC> picture = PictureOf(MakeFrame("C420jpeg", 32, 40, Look::kStripes, 3));
    BandedJudgement judgement(*host, picture.data(), 32, 40, 32);
    judgement.RowsWritten(40);
    const FieldDecision decision = judgement.Decision();
    EXPECT_EQ(decision.reason, FieldReason::kDefault);
    EXPECT_FALSE(decision.by_field);
    EXPECT_EQ(decision.comb_hits, -1);
}

}  // namespace
