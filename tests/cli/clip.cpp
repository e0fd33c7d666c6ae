/*
 * Holds Y4M clips in memory so that tests can damage chosen luma samples and know exactly where.
 * ParseClip fills a Clip through the video library's own reader, DrawStreaks changes its samples
 * in place, and SerializeClip turns it back into a stream. The two clip builders chain these
 * steps: they generate with ffmpeg, parse, then draw at positions computed from the frame number.
 * LumaSample and SetLumaSample must agree on the byte order of samples wider than 8 bits.
 */
#include "clip.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "harness.h"
#include "video/y4m_reader.h"

namespace {

// The index counts samples, not bytes. With two bytes each, sample 5 lies at bytes 10 and 11, low
// byte first.
void SetLumaSample(const Clip& clip, std::vector<uint8_t>* frame, size_t index, uint32_t value) {
    if (clip.layout.bytes_per_sample == 1) {
        (*frame)[index] = static_cast<uint8_t>(value);
        return;
    }
    (*frame)[2 * index] = static_cast<uint8_t>(value & 0xff);
    (*frame)[2 * index + 1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

Clip ParseClip(const std::string& bytes) {
    Clip clip;
    const ByteSource source =
        MemorySource({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    EXPECT_EQ(ReadY4mHeader(source, &clip.format), "");
    clip.layout = LayoutOf(clip.format);
    while (true) {
        // A new buffer each round, because the last one was moved into the clip.
        std::vector<uint8_t> frame(clip.layout.frame_bytes);
        FrameReadResult read = ReadY4mFrame(source, frame.data(), frame.size());
        if (read.status == FrameRead::kEnd) break;
        EXPECT_EQ(read.status, FrameRead::kFrame) << read.message;
        // EXPECT_EQ records the failure but goes on, so the loop has to be left by hand.
        if (read.status != FrameRead::kFrame) break;
        clip.frame_parameters.push_back(read.frame_parameters);
        clip.frames.push_back(std::move(frame));
    }
    return clip;
}

std::string SerializeClip(const Clip& clip) {
    // The header comes from header_line alone; changes to the other format fields do not reach the
    // output.
    std::string bytes = clip.format.header_line + "\n";
    for (size_t i = 0; i < clip.frames.size(); ++i) {
        // The parameters follow "FRAME" directly, so a separating space must be part of them.
        bytes += "FRAME" + clip.frame_parameters[i] + "\n";
        bytes.append(clip.frames[i].begin(), clip.frames[i].end());
    }
    return bytes;
}

uint32_t LumaSample(const Clip& clip, const std::vector<uint8_t>& frame, size_t index) {
    if (clip.layout.bytes_per_sample == 1) return frame[index];
    return frame[2 * index] | (static_cast<uint32_t>(frame[2 * index + 1]) << 8);
}

void DrawStreaks(Clip* clip, const std::vector<Streak>& streaks, uint32_t steps) {
    // Steps are given in 8-bit units: at 10 bits the shift is 2, so 100 steps become 400 and top
    // is 1023.
    const int shift = clip->format.bit_depth - 8;
    const uint32_t top = (1u << clip->format.bit_depth) - 1;
    for (const Streak& streak : streaks) {
        std::vector<uint8_t>& frame = clip->frames.at(static_cast<size_t>(streak.frame));
        for (int c = streak.column; c < streak.column + streak.length; ++c) {
            const size_t index = static_cast<size_t>(streak.row) * static_cast<size_t>(clip->format.width) +
                                 static_cast<size_t>(c);
            const uint32_t under = LumaSample(*clip, frame, index);
            const uint32_t step = steps << shift;
            // Going down from the bright half keeps the streak visible near white. At 8 bits 90
            // becomes 190 and 200 becomes 100; steps above 128 could wrap below zero.
            const uint32_t value = under < (128u << shift) ? std::min(under + step, top) : under - step;
            SetLumaSample(*clip, &frame, index, value);
        }
    }
}

Clip WovenClipWithStreaks(int frames, int width, int height) {
    Clip clip = ParseClip(FfmpegClip("testsrc2=size=" + std::to_string(width) + "x" + std::to_string(height) +
                                         ":rate=50",
                                     "yuv420p", frames, "tinterlace=mode=interleave_top,setfield=tff"));
    std::vector<Streak> streaks;
    for (int f = 0; f < frames; ++f) {
        // The moduli need a height above 20 and a width above 70. At a width of 320 the furthest
        // streak ends at 269 + 49 = 318, still inside its row.
        streaks.push_back({f, (20 + 7 * f) % (height - 20) + 2, 10 + 3 * f % (width - 60), 20 + f % 30});
        streaks.push_back({f, (51 + 10 * f) % (height - 20) + 3, 30 + 5 * f % (width - 70), 25});
    }
    DrawStreaks(&clip, streaks);
    return clip;
}

// Frames 0 to 3 and 9 to 13 progressive, 4 to 8 two frames woven into one
// (moving sideways, so that they comb), in one 4:2:0 clip with streaks in
// both kinds; its header says `interlace` (" Ip" or "" for no tag).
Clip SwitchingClip(const std::string& interlace) {
    Clip clip = ParseClip(FfmpegClip("testsrc2=size=320x240:rate=25", "yuv420p", 14));
    const Clip woven = ParseClip(FfmpegClip("testsrc2=size=320x240:rate=50", "yuv420p", 5,
                                            "scroll=horizontal=0.01,tinterlace=mode=interleave_top,setfield=tff"));
    for (size_t f = 0; f < 5; ++f) clip.frames[4 + f] = woven.frames[f];
    std::string& header = clip.format.header_line;
    // The header must contain " Ip", or replace throws. Only the text changes, not the parsed
    // fields.
    header.replace(header.find(" Ip"), 3, interlace);
    std::vector<Streak> streaks;
    for (int f = 0; f < 14; ++f) {
        streaks.push_back({f, 20 + 13 * f, 15 + 11 * f, 26});
        streaks.push_back({f, 61 + 9 * f, 170 - 5 * f, 20});
    }
    DrawStreaks(&clip, streaks);
    return clip;
}
