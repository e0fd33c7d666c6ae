/*
 * Runs rokina through the shell with bad options, broken streams and failing surroundings, and
 * checks its exit code, its message and the exact bytes it wrote. The cases expect 2 where the
 * options cannot be honoured, 1 where the input, plug-in or output fails, and 0 for a stream that
 * ends on a frame boundary. Complete frames ahead of a fault must still come out, so expected
 * outputs are cut from the input by byte offsets. The input clips hold nothing for the filter to
 * repair, which is what makes that comparison possible.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "harness.h"

namespace {

// In the sanitizer tree a finding ends rokina with an exit code of its own
// rather than the 1 of a bad input; elsewhere this changes nothing.
const std::string kSanitizerExits = "ASAN_OPTIONS=exitcode=86 UBSAN_OPTIONS=exitcode=87 ";

// A clip of 4 x 2 grey frames, which the filter leaves alone.
const char* const kTinyHeader = "YUV4MPEG2 W4 H2 C420\n";
// Eight luma samples and two of each chroma plane make 12 bytes, so with its "FRAME" line a frame
// takes 18.
std::string TinyFrame() { return "FRAME\n" + std::string(12, '\x80'); }

// Bytes that are no video: a fixed pseudo-random sequence.
std::string Junk(size_t size) {
    std::string bytes(size, '\0');
    // The fixed seed gives the same bytes in each run, so a failure can be repeated. The unsigned
    // arithmetic wraps at 32 bits by definition.
    uint32_t state = 12345;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        // Taken from bits 16 to 23, since the lowest bits of such a generator repeat after a few
        // steps.
        byte = static_cast<char>(state >> 16);
    }
    return bytes;
}

struct BadCase {
    const char* name;
    // Pasted unquoted into a shell command, so spaces separate arguments and shell characters
    // would take effect.
    std::string arguments;
    std::string input;         // standard input
    int exit_code;
    // Only a part is compared, which leaves room for a prefix or for figures that depend on the
    // machine.
    const char* message;       // part of what standard error says
    std::string output;        // all of standard output
};

// Each row runs in a directory of its own, with the input on standard input and both output
// streams caught in files. Standard output is compared whole, so a row also fails when rokina
// writes a header or part of a frame that it should have held back.
TEST(BadInput, EachGetsItsMessageAndExitCodeWithNothingLost) {
    // A clean clip that the filter leaves alone, so its complete frames come out as they went in.
    const std::string clip = FfmpegClip("testsrc=size=64x48:rate=25", "yuv420p", 4);
    // The header's length with its line end, so that this is the offset of the first frame.
    const size_t header = clip.find('\n') + 1;
    // Six bytes of "FRAME" and its line end, then 4608 bytes of 4:2:0 samples: 4614 together.
    const size_t frame = 6 + 64 * 48 * 3 / 2;
    // The offsets below hold only if each frame line is bare and each frame has this size; a clip
    // of another shape stops the test here.
    ASSERT_EQ(clip.size(), header + 4 * frame);
    const std::string three_frames = clip.substr(0, header + 3 * frame);
    // 24 bytes, six for each of the four pixels, the frame size that the raw 2x2 row expects in
    // its message.
    const std::string raw_frame(2 * 2 * 6, '\x01');
    // Hostile files: the largest frame accepted, and bytes that are no video.
    const std::string tiny = kTinyHeader;
    const std::string tiny_frame = TinyFrame();
    // 16384 x 2048 pixels with three 16-bit samples each are 201326592 bytes, the figure in the
    // messages of the rows that cut this frame.
    const std::string largest = "YUV4MPEG2 W16384 H2048 C444p16\n";
    const std::string junk = Junk(65536);
    // Mono has no chroma planes, so the eight luma samples are the whole frame.
    const std::string mono = "YUV4MPEG2 W4 H2 Cmono\nFRAME\n" + std::string(8, '\x80');

    // The clip cut 100 bytes into frame 3 loses six of them to the frame line, which leaves the 94
    // of 4608 in the message. Sizes around 32 bits are there because a narrow product would look
    // harmless: 65536 x 65536 wraps to 0, and 4294967297 wraps to 1. The 8192x8192 row has sides
    // that are small enough but twice the pixels of the largest frame. The header with a NUL is
    // built with an explicit length, as a plain C string would end at that byte.
    const BadCase cases[] = {
        {"threshold too big", "--threshold 101", clip, 2, "--threshold takes an integer from 0 to 100 (\"しきい値\"), got '101'", ""},
        {"min-run too small", "--min-run=0", clip, 2, "--min-run takes an integer from 1 to 20 (\"幅\")", ""},
        {"comb level not a number", "--comb-level 4x", clip, 2, "--comb-level takes an integer from 0 to 100", ""},
        {"comb count negative", "--comb-count -1", clip, 2, "--comb-count takes an integer from 0 to 100", ""},
        {"passes too many", "--passes 3", clip, 2, "--passes takes an integer from 1 to 2 (\"pass\")", ""},
        {"threads zero", "--threads 0", clip, 2, "--threads takes an integer from 1 to 256", ""},
        {"motion neither on nor off", "--motion yes", clip, 2, "--motion takes on or off, got 'yes'", ""},
        {"value missing", "--threshold", clip, 2, "--threshold needs a value", ""},
        {"switch with value", "--no-interlace=1", clip, 2, "--no-interlace takes no value", ""},
        {"unknown option", "--speed 3", clip, 2, "unknown option '--speed'", ""},
        {"three files", "a b c", clip, 2, "too many files: 'c'", ""},
        {"raw size malformed", "--raw 64by48", clip, 2, "--raw takes WIDTHxHEIGHT", ""},
        {"field mode unknown", "--fields sideways", clip, 2, "--fields takes auto|tff|bff|off, got 'sideways'", ""},
        {"comb map of fields", "--fields=bff --show-comb-map", clip, 2,
         "--show-comb-map and --fields bff do not go together", ""},
        {"repairs shown on mono", "--show-repairs", mono, 2, "--show-repairs paints the repaired pixels' chroma, and this stream is mono", ""},
        {"raw size too big", "--raw 20000x2", clip, 2, "--raw takes WIDTHxHEIGHT", ""},
        {"empty input", "", "", 1, "missing YUV4MPEG2 header: the input is empty", ""},
        {"not y4m", "", "RIFF....AVI LIST", 1, "not a YUV4MPEG2 stream", ""},
        {"header cut", "", "YUV4MPEG2 W64 H48", 1, "the input ends inside it", ""},
        {"no width", "", "YUV4MPEG2 H48 C420\nFRAME\n", 1, "no width (W field)", ""},
        {"unsupported format", "", "YUV4MPEG2 W64 H48 C410\nFRAME\n", 1, "unsupported format C410", ""},
        {"too deep", "", "YUV4MPEG2 W64 H48 C444p17\n", 1, "unsupported format C444p17", ""},
        {"too wide", "", "YUV4MPEG2 W70000 H48\n", 1, "frame size 70000x48 is out of bounds", ""},
        {"too large", "", "YUV4MPEG2 W16384 H16384\n", 1, "frame size 16384x16384 is out of bounds", ""},
        {"huge numbers", "", "YUV4MPEG2 W4294967297 H4294967297\n", 1, "is out of bounds", ""},
        {"truncated frame", "", clip.substr(0, header + 3 * frame + 100), 1,
         "frame 3 (counting from 0): the input ends inside the frame (94 of 4608 bytes); the 3 frames before it were written",
         three_frames},
        {"truncated frame header", "", clip.substr(0, header + 3 * frame + 3), 1,
         "frame 3 (counting from 0): the input ends inside the frame header", three_frames},
        {"bad frame header", "", three_frames + "FRAMX\n" + std::string(frame - 6, '\0'), 1,
         "frame 3 (counting from 0): frame header is not \"FRAME\"", three_frames},
        {"raw truncated", "--raw 2x2", raw_frame + raw_frame + "\x01\x02", 1,
         "frame 2 (counting from 0): the input ends inside the frame (2 of 24 bytes)", raw_frame + raw_frame},
        {"width zero", "", "YUV4MPEG2 W0 H48\n", 1, "frame size 0x48 is out of bounds", ""},
        {"height zero", "", "YUV4MPEG2 W64 H0\n", 1, "frame size 64x0 is out of bounds", ""},
        {"width negative", "", "YUV4MPEG2 W-64 H48\n", 1, "width W-64 is not a number", ""},
        {"height negative", "", "YUV4MPEG2 W64 H-48\n", 1, "height H-48 is not a number", ""},
        {"width most negative", "", "YUV4MPEG2 W-2147483648 H1\n", 1, "width W-2147483648 is not a number", ""},
        {"width empty", "", "YUV4MPEG2 W H48\n", 1, "width W is not a number", ""},
        {"width in hex", "", "YUV4MPEG2 W0x40 H48\n", 1, "width W0x40 is not a number", ""},
        {"width beyond 64 bits", "", "YUV4MPEG2 W99999999999999999999999 H1\n", 1, "W99999999999999999999999 is not a number", ""},
        {"area wraps 32 bits", "", "YUV4MPEG2 W65536 H65536\n", 1, "frame size 65536x65536 is out of bounds", ""},
        {"width wraps 32 bits", "", "YUV4MPEG2 W4294967296 H1\n", 1, "frame size 4294967296x1 is out of bounds", ""},
        {"sides at 32-bit limit", "", "YUV4MPEG2 W2147483647 H2147483647\n", 1, "frame size 2147483647x2147483647 is out of bounds", ""},
        {"area too large", "", "YUV4MPEG2 W8192 H8192 C444p16\n", 1, "frame size 8192x8192 is out of bounds", ""},
        {"largest frame cut", "", largest + "FRAME\nabc", 1,
         "frame 0 (counting from 0): the input ends inside the frame (3 of 201326592 bytes)", largest},
        {"unknown tags", "", "YUV4MPEG2 W4 H2 Q12 Zfoo\n" + tiny_frame, 0, "", "YUV4MPEG2 W4 H2 Q12 Zfoo\n" + tiny_frame},
        {"header too long", "", "YUV4MPEG2 W4 H2 X" + std::string(5000, 'a') + "\n" + tiny_frame, 1,
         "malformed header: longer than 4096 bytes", ""},
        {"header never ends", "", "YUV4MPEG2 " + std::string(100000, 'A'), 1, "malformed header: longer than 4096 bytes", ""},
        {"nul in header", "", std::string("YUV4MPEG2 W4\0 H2\n", 18) + tiny_frame, 1, "malformed header: width W4", ""},
        {"binary junk", "", junk, 1, "not a YUV4MPEG2 stream", ""},
        {"junk after header", "", tiny + junk, 1, "frame 0 (counting from 0): frame header is not \"FRAME\"", tiny},
        {"frame header too long", "", tiny + tiny_frame + "FRAME" + std::string(6000, 'x') + "\n", 1,
         "frame 1 (counting from 0): frame header longer than 4096 bytes", tiny + tiny_frame},
        {"raw size zero", "--raw 0x0", "", 2, "--raw takes WIDTHxHEIGHT", ""},
        {"raw size negative", "--raw -1x5", "", 2, "--raw takes WIDTHxHEIGHT", ""},
        {"raw area wraps 32 bits", "--raw 65536x65536", "", 2, "--raw takes WIDTHxHEIGHT", ""},
        {"raw largest frame cut", "--raw 16384x2048", "abc", 1,
         "frame 0 (counting from 0): the input ends inside the frame (3 of 201326592 bytes)", ""},
        {"missing input file", "no-such-file.y4m", "", 1, "cannot open input no-such-file.y4m", ""},
        {"threads beyond the memory", "--threads 256", largest, 2,
         "of memory for its window of 16384x2048 frames, more than half of the", ""},
        {"missing plug-in", "--plugin no-such-plugin.so", clip, 1, "cannot load plug-in no-such-plugin.so", ""},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        WriteFile(dir.Path("in"), c.input);
        // The shell changes into the scratch directory first, so relative names such as
        // no-such-file.y4m are looked up there. That also means Rokina() has to give a command
        // that works from another directory. The sanitizer settings stand before the command and
        // so apply to this run alone.
        const int status = Shell("cd " + dir.Path("") + " && " + kSanitizerExits + Rokina() + " " +
                                 c.arguments + " < in > out 2> err");
        EXPECT_EQ(status, c.exit_code);
        // Kept in a variable, as it is searched twice and printed when a search fails.
        const std::string error = ReadFile(dir.Path("err"));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // Catches a sanitizer report even when the exit code happens to be the expected one.
        EXPECT_EQ(error.find("Sanitizer"), std::string::npos) << error;
        // Compared as a bool, so a mismatch prints this sentence and not the raw bytes of the
        // frames.
        EXPECT_TRUE(ReadFile(dir.Path("out")) == c.output) << "standard output differs";
    }
}

// The plug-in is expected to fail on frame 2. With three threads later frames may already be in
// work by then, yet the output must hold frames 0 and 1 and nothing after them.
TEST(BadInput, FilterThatFailsStopsAfterTheFramesBeforeIt) {
    ScratchDir dir;
    // Five frames, so that two more follow the one that fails.
    const std::string clip = FfmpegClip("testsrc=size=64x48:rate=25", "yuv420p", 5);
    const size_t header = clip.find('\n') + 1;
    const size_t frame = 6 + 64 * 48 * 3 / 2;
    WriteFile(dir.Path("in.y4m"), clip);
    // FAILING_PLUGIN is a macro that expands to a string literal, which the compiler joins with
    // its neighbours.
    EXPECT_EQ(Shell(Rokina() + " --threads 3 --plugin " FAILING_PLUGIN " " + dir.Path("in.y4m") + " " +
                    dir.Path("out.y4m") + " 2> " + dir.Path("err")),
              1);
    EXPECT_NE(ReadFile(dir.Path("err")).find("frame 2 (counting from 0): the filter failed"), std::string::npos);
    // The header and 2 x 4614 = 9228 bytes of frames.
    EXPECT_TRUE(ReadFile(dir.Path("out.y4m")) == clip.substr(0, header + 2 * frame));
}

// Tries each possible length of a clip of 21 + 18 + 18 = 57 bytes. A cut at 45 is 24 bytes past
// the header: one whole frame and six bytes of the next, so the status is 1, the output has 39
// bytes and the message names frame 1.
TEST(BadInput, EveryCutOfAClipWritesTheCompleteFramesBeforeIt) {
    const std::string header = kTinyHeader;
    const std::string frame = TinyFrame();
    const std::string clip = header + frame + frame;
    ScratchDir dir;
    // The bound is inclusive, so the last round feeds the whole clip and must succeed.
    for (size_t cut = 0; cut <= clip.size(); ++cut) {
        SCOPED_TRACE("input cut after " + std::to_string(cut) + " bytes");
        WriteFile(dir.Path("in"), clip.substr(0, cut));
        const int status = Shell(kSanitizerExits + Rokina() + " < " + dir.Path("in") + " > " +
                                 dir.Path("out") + " 2> " + dir.Path("err"));
        // A cut of exactly 21 bytes counts as past the header: no frames, status 0, and the header
        // alone is written.
        const bool in_header = cut < header.size();
        // The test for the header comes first because cut - header.size() is unsigned and would
        // wrap to a huge number inside it.
        const size_t frames = in_header ? 0 : (cut - header.size()) / frame.size();
        const bool at_frame_end = !in_header && (cut - header.size()) % frame.size() == 0;
        EXPECT_EQ(status, at_frame_end ? 0 : 1);
        EXPECT_TRUE(ReadFile(dir.Path("out")) ==
                    (in_header ? "" : clip.substr(0, header.size() + frames * frame.size())));
        const std::string error = ReadFile(dir.Path("err"));
        // Cuts inside the header are left out, since no frame has been reached that the message
        // could name.
        if (!in_header && !at_frame_end) {
            EXPECT_NE(error.find("frame " + std::to_string(frames) + " (counting from 0)"),
                      std::string::npos) << error;
        }
        EXPECT_EQ(error.find("Sanitizer"), std::string::npos) << error;
    }
}

// Here the output is a named file instead of standard output. Both refusals must come before that
// file is opened, since opening it first would leave an empty file behind or wipe an earlier
// result.
TEST(BadInput, HeaderErrorsAndThreadsBeyondTheMemoryCreateNoOutputFile) {
    const struct {
        const char* header;
        const char* arguments;
        int exit_code;
    } cases[] = {
        {"YUV4MPEG2 W64 H48 C410\nFRAME\n", "", 1},
        {"YUV4MPEG2 W16384 H2048 C444p16\n", "--threads 256", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        ScratchDir dir;
        WriteFile(dir.Path("in.y4m"), c.header);
        // Messages are thrown away here, as the table above already checks their wording.
        EXPECT_EQ(Shell(Rokina() + " " + c.arguments + " " + dir.Path("in.y4m") + " " + dir.Path("out.y4m") +
                        " 2>/dev/null"),
                  c.exit_code);
        EXPECT_FALSE(FileExists(dir.Path("out.y4m")));
    }
}

// The reader takes 50000 bytes and goes. Rokina must notice the failed write, name it and exit by
// itself.
TEST(BadInput, ClosedOutputPipeEndsCleanly) {
    ScratchDir dir;
    // More output (3.5 MB) than the pipe to `head` holds, even raised to 1 MiB,
    // so that rokina is still writing when the reader goes.
    WriteFile(dir.Path("in.y4m"), FfmpegClip("testsrc=size=320x240:rate=25", "yuv420p", 30));
    // From a file and from a pipe that keeps delivering.
    for (const std::string& source : {"< " + dir.Path("in.y4m"), "< <(cat " + dir.Path("in.y4m") + ")"}) {
        // PIPESTATUS and the <( ) source are bash features, so Shell has to run bash. Without the
        // explicit exit the status would be that of head, which succeeds.
        const int status = Shell(Rokina() + " " + source + " 2> " + dir.Path("err") +
                                 " | head -c 50000 > /dev/null; exit ${PIPESTATUS[0]}");
        // An ordinary exit with 1; death by SIGPIPE would show as 128 + 13 = 141 and leave no
        // message.
        EXPECT_EQ(status, 1);
        EXPECT_NE(ReadFile(dir.Path("err")).find("cannot write the output: Broken pipe"), std::string::npos);
    }
}

}  // namespace
