#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clip.h"
#include "harness.h"
#include "video/picture_conversion.h"
#include "video/raw_frame.h"

namespace {

// Moving interlaced content (combed frames go through field mode) with streaks.
std::string CombedClipWithStreaks(int frames) {
    Clip clip = ParseClip(FfmpegClip("testsrc2=size=320x240:rate=50", "yuv420p", frames,
                                     "tinterlace=mode=interleave_top,setfield=tff"));
    std::vector<Streak> streaks;
    for (int f = 1; f < frames; f += 2) streaks.push_back({f, 20 + 7 * f % 200, 10 + 3 * f % 250, 20 + f % 40});
    DrawStreaks(&clip, streaks);
    return SerializeClip(clip);
}

// Many more frames than the window holds, so that every set of pictures is
// handed out again while the frame calls around it may still be running;
// by field (the clip is tagged It) with the neighbour frames aligned by
// motion estimation and without, and by whole frames.
TEST(Streaming, OutputIsTheSameForEveryThreadCountFileOrPipe) {
    ScratchDir dir;
    const std::string clip = CombedClipWithStreaks(96);
    WriteFile(dir.Path("in.y4m"), clip);
    std::vector<std::string> references;
    for (const std::string mode : {" --motion on", " --motion off", " --fields off"}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(Shell(Rokina() + " -q --threads 1" + mode + " " + dir.Path("in.y4m") + " " + dir.Path("one.y4m")),
                  0);
        const std::string reference = ReadFile(dir.Path("one.y4m"));
        ASSERT_NE(reference, clip);  // something was repaired
        for (const char* threads : {"2", "3", "8", "16"}) {
            ASSERT_EQ(Shell("cat " + dir.Path("in.y4m") + " | " + Rokina() + " -q --threads " + threads + mode +
                            " > " + dir.Path("many.y4m")),
                      0);
            EXPECT_EQ(ReadFile(dir.Path("many.y4m")), reference) << threads << " threads";
        }
        references.push_back(reference);
    }
    EXPECT_NE(references[0], references[1]) << "the moving picture gets other neighbours with motion";
    EXPECT_NE(references[0], references[2]) << "fields and whole frames are filtered alike";
}

TEST(Streaming, OneFrameClipIsComparedWithItselfAndKeepsEverything) {
    ScratchDir dir;
    Clip clip = ParseClip(FfmpegClip("testsrc=size=160x120:rate=25", "yuv420p", 1));
    DrawStreaks(&clip, {{0, 40, 30, 24}});
    WriteFile(dir.Path("in.y4m"), SerializeClip(clip));
    ASSERT_EQ(Shell(Rokina() + " -q < " + dir.Path("in.y4m") + " > " + dir.Path("out.y4m")), 0);
    EXPECT_EQ(ReadFile(dir.Path("out.y4m")), ReadFile(dir.Path("in.y4m")));
}

TEST(Streaming, CombMapReplacesThePicture) {
    ScratchDir dir;
    WriteFile(dir.Path("in.y4m"), CombedClipWithStreaks(3));
    ASSERT_EQ(Shell(Rokina() + " -q --fields off --show-comb-map " + dir.Path("in.y4m") + " " + dir.Path("map.y4m")), 0);
    const Clip map = ParseClip(ReadFile(dir.Path("map.y4m")));
    ASSERT_EQ(map.frames.size(), 3u);
    // The map is black where nothing combs; the picture of testsrc2 is not.
    size_t black = 0;
    for (size_t i = 0; i < map.layout.luma_bytes; ++i) black += map.frames[1][i] == 16;
    EXPECT_GT(black, map.layout.luma_bytes / 2);
}

// Raw mode carries the filter's own pictures: converting the Y4M clip to raw
// frames, filtering them and storing the result back gives the Y4M result
// (with the neighbour frames as they are, which raw mode has by default, and
// the filter's lifts kept; the clip is tagged It, so both go by field, and
// its pixels take their fields' own chroma rows).
TEST(Streaming, RawFramesGiveTheSamePicturesAsY4m) {
    ScratchDir dir;
    const std::string y4m = CombedClipWithStreaks(6);
    const Clip clip = ParseClip(y4m);
    const FrameScales scales = MakeFrameScales(clip.format);
    const size_t pixels = static_cast<size_t>(clip.format.width) * static_cast<size_t>(clip.format.height);
    std::vector<std::vector<PixelYC>> pictures;
    std::string raw;
    for (const auto& frame : clip.frames) {
        pictures.emplace_back(pixels);
        SamplesToPicture(clip.layout, scales, frame.data(), pictures.back().data(), nullptr, ChromaRows::kFields);
        std::string bytes(pixels * kRawBytesPerPixel, '\0');
        PictureToRaw(pictures.back().data(), pixels, reinterpret_cast<uint8_t*>(bytes.data()));
        raw += bytes;
    }
    WriteFile(dir.Path("in.y4m"), y4m);
    WriteFile(dir.Path("in.raw"), raw);
    ASSERT_EQ(Shell(Rokina() + " -q --motion off --lift-below-black " + dir.Path("in.y4m") + " " + dir.Path("out.y4m")),
              0);
    ASSERT_EQ(Shell("cat " + dir.Path("in.raw") + " | " + Rokina() + " -q --fields tff --raw 320x240 - " +
                    dir.Path("out.raw")),
              0);

    const Clip y4m_out = ParseClip(ReadFile(dir.Path("out.y4m")));
    const std::string raw_out = ReadFile(dir.Path("out.raw"));
    ASSERT_EQ(raw_out.size(), raw.size());
    EXPECT_NE(raw_out, raw);
    for (size_t f = 0; f < clip.frames.size(); ++f) {
        std::vector<PixelYC> filtered(pixels);
        RawToPicture(reinterpret_cast<const uint8_t*>(raw_out.data()) + f * pixels * kRawBytesPerPixel, pixels,
                     filtered.data());
        std::vector<uint8_t> samples = clip.frames[f];
        StoreChangedSamples(clip.layout, scales, pictures[f].data(), filtered.data(), samples.data(), 0, INT32_MAX,
                            ChromaRows::kFields);
        EXPECT_EQ(samples, y4m_out.frames[f]) << "frame " << f;
    }
}

#ifdef ROKINA_PLUGIN_SO
TEST(Streaming, PluginFileFiltersLikeTheBuiltInFilter) {
    ScratchDir dir;
    WriteFile(dir.Path("in.y4m"), CombedClipWithStreaks(6));
    ASSERT_EQ(Shell(Rokina() + " -q " + dir.Path("in.y4m") + " " + dir.Path("builtin.y4m")), 0);
    ASSERT_EQ(Shell(Rokina() + " -q --plugin " ROKINA_PLUGIN_SO " " + dir.Path("in.y4m") + " " +
                    dir.Path("plugin.y4m")),
              0);
    EXPECT_EQ(ReadFile(dir.Path("plugin.y4m")), ReadFile(dir.Path("builtin.y4m")));
}
#endif

}  // namespace
