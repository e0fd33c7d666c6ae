// rokina.Repair in the real VapourSynth: .vpy scripts run by vspipe on clips
// made with ffmpeg, compared byte for byte with what rokina makes of the
// same frames with the same settings.

#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "clip.h"
#include "harness.h"

namespace {

// Streaks in the flat bars of testsrc, away from its circle and counter, in
// rows of both fields.
const std::vector<Streak> kStreaks = {
    {1, 40, 30, 24}, {2, 41, 40, 12}, {2, 70, 60, 30}, {3, 60, 35, 8}, {4, 51, 20, 16},
};

// A clip of `frames` frames from ffmpeg's testsrc with the streaks drawn in,
// written to `path`; ffmpeg's `filters` run first (a field order tag, a
// darker picture whose black lies below black).
Clip WriteClip(const std::string& path, const std::string& pixel_format, int frames,
               const std::string& filters = "", uint32_t streak_steps = 100,
               const std::string& size = "160x120", const std::string& source = "testsrc") {
    Clip clip = ParseClip(FfmpegClip(source + "=size=" + size + ":rate=25", pixel_format, frames, filters));
    std::vector<Streak> streaks;
    for (const Streak& s : kStreaks) {
        if (s.frame < frames) streaks.push_back(s);
    }
    DrawStreaks(&clip, streaks, streak_steps);
    WriteFile(path, SerializeClip(clip));
    return clip;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The plugin file that ROKINA_VS_PLUGIN names (a packaged one), or else the build tree's.
std::string PluginFile() {
    const char* path = std::getenv("ROKINA_VS_PLUGIN");
    return path != nullptr && *path != '\0' ? path : ROKINA_VS_PLUGIN;
}

// A script that reads the Y4M file `input`, sets the core's threads and
// outputs `expression`, in which `clip` is the file's clip.
std::string Script(const std::string& input, const std::string& expression, int threads = 0,
                   const std::string& before = "") {
    std::string script = "import sys\nsys.path.insert(0, " + Quoted(ROKINA_VS_TEST_DIR) +
                         ")\nimport vapoursynth as vs\nfrom y4m_source import y4m_clip\n"
                         "core = vs.core\n";
    if (threads > 0) script += "core.num_threads = " + std::to_string(threads) + "\n";
    script += "core.std.LoadPlugin(" + Quoted(PluginFile()) + ")\n";
    script += "clip = y4m_clip(core, " + Quoted(input) + ")\n" + before;
    script += "(" + expression + ").set_output()\n";
    return script;
}

// The command that runs the scripts instead of vspipe, when ROKINA_VS_HOST
// names one: a host of ours that reads these scripts without Python, given
// the script and the output file (the plugin in VapourSynth's core for
// Windows under Wine). Empty for vspipe.
std::string ScriptHost() {
    const char* host = std::getenv("ROKINA_VS_HOST");
    return host != nullptr ? host : "";
}

// Runs `script` through vspipe (or the script host) into the Y4M file
// `output` (vspipe with --info when output is empty); its standard error goes
// to `errors`.
int Vspipe(const ScratchDir& dir, const std::string& script, const std::string& output,
           std::string* errors = nullptr) {
    static int count = 0;
    const std::string name = dir.Path("script" + std::to_string(count++) + ".vpy");
    WriteFile(name, script);
    const std::string log = dir.Path("vspipe.log");
    const std::string target = output.empty() ? "--info " + Quoted(name) + " -"
                                              : "-c y4m " + Quoted(name) + " " + Quoted(output);
    const std::string command = ScriptHost().empty() ? std::string(ROKINA_VSPIPE) + " " + target
                                                     : ScriptHost() + " " + Quoted(name) + " " + Quoted(output);
    const int status = Shell(command + " >/dev/null 2> " + Quoted(log));
    if (errors != nullptr) *errors = ReadFile(log);
    return status;
}

// The clip that `script` outputs through vspipe; fails the test when vspipe does.
Clip ScriptOutput(const ScratchDir& dir, const std::string& script) {
    const std::string output = dir.Path("vapoursynth.y4m");
    std::string errors;
    EXPECT_EQ(Vspipe(dir, script, output, &errors), 0) << errors;
    return ParseClip(ReadFile(output));
}

// rokina with `options` on the file `input`: the clip it writes.
Clip RokinaOutput(const ScratchDir& dir, const std::string& input, const std::string& options) {
    const std::string output = dir.Path("rokina.y4m");
    EXPECT_EQ(Shell(Rokina() + " -q " + options + " " + Quoted(input) + " " + Quoted(output)),
              0)
        << "rokina " << options;
    return ParseClip(ReadFile(output));
}

// The frames of both clips, byte for byte; the headers may differ.
void ExpectSameFrames(const Clip& expected, const Clip& actual, const std::string& what) {
    ASSERT_EQ(actual.frames.size(), expected.frames.size()) << what;
    ASSERT_EQ(actual.layout.frame_bytes, expected.layout.frame_bytes) << what;
    for (size_t f = 0; f < expected.frames.size(); ++f) {
        EXPECT_TRUE(actual.frames[f] == expected.frames[f]) << what << ": frame " << f << " differs";
    }
}

bool AnyFrameDiffers(const Clip& a, const Clip& b) {
    for (size_t f = 0; f < a.frames.size() && f < b.frames.size(); ++f) {
        if (a.frames[f] != b.frames[f]) return true;
    }
    return false;
}

struct FormatCase {
    const char* name;
    const char* pixel_format;  // ffmpeg's
    const char* filters;       // ffmpeg's, before the streaks; val-14 puts black below black
    const char* arguments;     // Repair's
    const char* options;       // rokina's, the same settings
    const char* size = "160x120";
};

const FormatCase kFormatCases[] = {
    {"420 8-bit, defaults", "yuv420p", "lutyuv=y=val-14", "", ""},
    {"422 10-bit, settings", "yuv422p10le", "lutyuv=y=val-14", "threshold=20, min_run=4, passes=2",
     "--threshold 20 --min-run 4 --passes 2"},
    {"GRAY16", "gray16le", "", "comb_count=0, comb_level=10", "--comb-count 0 --comb-level 10"},
    {"420 8-bit full range", "yuvj420p", "", "interlace=False", "--no-interlace"},
    {"444 12-bit, comb map", "yuv444p12le", "", "show_comb_map=True, fields='off'",
     "--show-comb-map --fields off"},
    {"420 8-bit, lifts kept", "yuv420p", "lutyuv=y=val-14", "lift_below_black=True", "--lift-below-black"},
    {"420 8-bit, tuning view", "yuv420p", "lutyuv=y=val-14", "show_repairs=True", "--show-repairs"},
    {"422 tagged top field first, by field", "yuv422p", "setfield=tff,lutyuv=y=val-14", "", ""},
    {"420 tagged bottom field first, whole frames", "yuv420p", "setfield=bff", "fields='off'",
     "--fields off"},
    {"420 progressive, by field", "yuv420p", "", "fields='bff', passes=2", "--fields bff --passes 2"},
    {"GRAY odd height, by field", "gray", "", "fields='tff'", "--fields tff", "160x121"},
    {"420 8-bit, neighbours as they are", "yuv420p", "lutyuv=y=val-14", "motion=False", "--motion off"},
    {"422 tagged top field first, by field, neighbours as they are", "yuv422p", "setfield=tff", "motion=False",
     "--motion off"},
    {"411 (DV) tagged bottom field first, by field", "yuv411p", "setfield=bff,lutyuv=y=val-14", "", ""},
};

TEST(VapourSynthRepair, GivesRokinasFramesInEveryFormat) {
    for (const FormatCase& c : kFormatCases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const std::string input = dir.Path("input.y4m");
        const Clip clip = WriteClip(input, c.pixel_format, 6, c.filters, 100, c.size);
        const Clip expected = RokinaOutput(dir, input, c.options);
        ASSERT_TRUE(AnyFrameDiffers(clip, expected)) << "rokina repaired nothing";
        ExpectSameFrames(
            expected, ScriptOutput(dir, Script(input, std::string("core.rokina.Repair(clip, ") + c.arguments + ")")),
            c.name);
    }
}

// Two calls in one script, each with its own threshold: each gives what
// rokina gives with that threshold alone. The streaks are 30 8-bit steps
// strong: "しきい値" 30 repairs them, 60 does not.
TEST(VapourSynthRepair, EachInstanceKeepsItsOwnSettings) {
    ScratchDir dir;
    const std::string input = dir.Path("input.y4m");
    WriteClip(input, "yuv420p", 6, "", 30);
    const Clip low = RokinaOutput(dir, input, "--threshold 30 --min-run 3");
    const Clip high = RokinaOutput(dir, input, "--threshold 60");
    ASSERT_TRUE(AnyFrameDiffers(low, high)) << "the thresholds make no difference";
    const Clip both = ScriptOutput(dir, Script(input, "core.std.Interleave([low, high])", 4,
                                               "low = core.rokina.Repair(clip, threshold=30, min_run=3)\n"
                                               "high = core.rokina.Repair(clip, threshold=60)\n"));
    ASSERT_EQ(both.frames.size(), 2 * low.frames.size());
    for (size_t f = 0; f < low.frames.size(); ++f) {
        EXPECT_TRUE(both.frames[2 * f] == low.frames[f]) << "threshold 30, frame " << f;
        EXPECT_TRUE(both.frames[2 * f + 1] == high.frames[f]) << "threshold 60, frame " << f;
    }
}

// Frames filtered at once on many threads, or one by one, and a clip of one
// frame, whose neighbours are the frame itself.
TEST(VapourSynthRepair, SameFramesOnOneThreadAndOnManyAndForOneFrame) {
    for (const int frames : {40, 1}) {
        SCOPED_TRACE(std::to_string(frames) + " frames");
        ScratchDir dir;
        const std::string input = dir.Path("input.y4m");
        WriteClip(input, "yuv420p", frames);
        const Clip expected = RokinaOutput(dir, input, "--threads 3");
        for (const int threads : {1, 8}) {
            ExpectSameFrames(expected, ScriptOutput(dir, Script(input, "core.rokina.Repair(clip)", threads)),
                             std::to_string(threads) + " threads");
        }
    }
}

// Under a core.max_cache_size of 1 MB, below what one frame call takes at
// 320 x 240 (pictures of 460 kB), every frame call finds the core over its limit: Repair keeps no spare buffers and lets go
// every picture that no running call holds, converting them again as they
// are asked for, and still gives rokina's frames; so does a chain of calls,
// each the source of the next, and a script that raises the thread count
// after Repair was called (the cache follows the threads in force).
TEST(VapourSynthRepair, SameFramesWhenTheCoreIsOverItsLimitAndWhenThreadsChange) {
    ScratchDir dir;
    const std::string input = dir.Path("input.y4m");
    WriteClip(input, "yuv420p", 40, "", 100, "320x240");
    const Clip expected = RokinaOutput(dir, input, "--threads 3");
    const std::string once = dir.Path("once.y4m");
    WriteFile(once, SerializeClip(expected));
    const Clip twice = RokinaOutput(dir, once, "");
    const struct {
        const char* name;
        const char* expression;
        const Clip& frames;
        int threads;
        const char* before;
    } cases[] = {
        {"over the limit, 1 thread", "core.rokina.Repair(clip)", expected, 1, "core.max_cache_size = 1\n"},
        {"over the limit, 8 threads", "core.rokina.Repair(clip)", expected, 8, "core.max_cache_size = 1\n"},
        {"chained, over the limit", "core.rokina.Repair(core.rokina.Repair(clip))", twice, 8,
         "core.max_cache_size = 1\n"},
        {"threads raised afterwards", "out", expected, 1, "out = core.rokina.Repair(clip)\ncore.num_threads = 8\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSameFrames(c.frames, ScriptOutput(dir, Script(input, c.expression, c.threads, c.before)), c.name);
    }
}

// Every property of every frame comes out as it went in, beside the
// repairs' own.
TEST(VapourSynthRepair, PassesFramePropertiesThrough) {
    if (!ScriptHost().empty()) GTEST_SKIP() << "the check is a loop in Python, which the script host does not run";
    ScratchDir dir;
    const std::string input = dir.Path("input.y4m");
    WriteClip(input, "yuv420p", 4, "setfield=bff");
    const std::string check =
        "out = core.rokina.Repair(clip)\n"
        "for n in range(clip.num_frames):\n"
        "    before = dict(clip.get_frame(n).props)\n"
        "    after = dict(out.get_frame(n).props)\n"
        "    for key in ('RokinaRepaired', 'RokinaStreaks', 'RokinaFields'):\n"
        "        del after[key]\n"
        "    assert before == after and before['TestFrame'] == n and before['_FieldBased'] == 1, (n, before, after)\n";
    std::string errors;
    EXPECT_EQ(Vspipe(dir, Script(input, "out", 0, check), "", &errors), 0) << errors;
}

// Field mode 'auto' follows each frame's _FieldBased: frames tagged
// interlaced are repaired by field, as rokina repairs a stream tagged so,
// and the others whole. The picture has detail in every row, so that the
// two ways differ.
TEST(VapourSynthRepair, FieldModeFollowsEachFramesFieldBased) {
    ScratchDir dir;
    const std::string input = dir.Path("input.y4m");
    WriteClip(input, "yuv420p", 6, "setfield=tff", 100, "160x120", "testsrc2");
    const Clip by_field = RokinaOutput(dir, input, "--fields tff");
    const Clip whole = RokinaOutput(dir, input, "--fields off");
    ASSERT_TRUE(AnyFrameDiffers(by_field, whole)) << "field mode makes no difference";
    // Frames 0 to 2 tagged top field first, 3 to 5 progressive.
    const Clip mixed = ScriptOutput(dir, Script(input, "core.rokina.Repair(core.std.Splice([clip[:3], "
                                                       "core.std.SetFrameProps(clip[3:], _FieldBased=0)]))"));
    ASSERT_EQ(mixed.frames.size(), 6u);
    for (size_t f = 0; f < 6; ++f) {
        const Clip& expected = f < 3 ? by_field : whole;
        EXPECT_TRUE(mixed.frames[f] == expected.frames[f]) << "frame " << f;
    }
}

// Where each frame's luma differs between two clips of the same size.
std::vector<std::vector<bool>> LumaChanges(const Clip& a, const Clip& b) {
    std::vector<std::vector<bool>> changes;
    const auto pixels = static_cast<size_t>(a.format.width) * static_cast<size_t>(a.format.height);
    for (size_t f = 0; f < a.frames.size() && f < b.frames.size(); ++f) {
        changes.emplace_back(pixels);
        for (size_t i = 0; i < pixels; ++i) changes[f][i] = LumaSample(a, a.frames[f], i) != LumaSample(b, b.frames[f], i);
    }
    return changes;
}

// Where rokina's tuning view painted each frame (4:4:4 8-bit, so pixel by
// pixel): its cb or its cr changed (the picture has the colour in places).
std::vector<std::vector<bool>> Painted(const Clip& input, const Clip& shown) {
    std::vector<std::vector<bool>> painted;
    const auto pixels = static_cast<size_t>(input.format.width) * static_cast<size_t>(input.format.height);
    for (size_t f = 0; f < input.frames.size() && f < shown.frames.size(); ++f) {
        painted.emplace_back(pixels);
        for (size_t i = 0; i < pixels; ++i) {
            painted[f][i] = input.frames[f][pixels + i] != shown.frames[f][pixels + i] ||
                            input.frames[f][2 * pixels + i] != shown.frames[f][2 * pixels + i];
        }
    }
    return painted;
}

// The repairs' frame properties are what rokina's report says of the same
// frames, and the mask is maximum exactly where rokina's tuning view paints
// (on GRAY, where rokina changed the luma), whole and by field.
TEST(VapourSynthRepair, PropertiesAndMaskAreWhatRokinaReports) {
    const struct {
        const char* name;
        const char* pixel_format;
        const char* filters;
        const char* arguments;
        const char* options;
        uint32_t maximum;
    } cases[] = {
        {"444 by field (tagged)", "yuv444p", "setfield=tff", "", "", 255},
        {"444 whole frames", "yuv444p", "setfield=tff", "fields='off', ", "--fields off", 255},
        {"GRAY16 by field", "gray16le", "", "fields='tff', ", "--fields tff", 65535},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const std::string input = dir.Path("input.y4m");
        const Clip clip = WriteClip(input, c.pixel_format, 6, c.filters, 100, "160x120", "testsrc2");
        const std::string report = dir.Path("report.csv");
        const Clip repaired = RokinaOutput(dir, input, std::string(c.options) + " --report " + report);
        const bool gray = std::string(c.pixel_format).starts_with("gray");
        const std::vector<std::vector<bool>> repairs =
            gray ? LumaChanges(clip, repaired) : Painted(clip, RokinaOutput(dir, input, std::string(c.options) + " --show-repairs"));

        // The properties are read by a loop in Python, which the script host
        // does not run; the mask is compared there too.
        if (ScriptHost().empty()) {
            const std::string properties = dir.Path("properties.txt");
            const std::string write =
                "with open(" + Quoted(properties) + ", 'w') as f:\n"
                "    for n in range(out.num_frames):\n"
                "        p = out.get_frame(n).props\n"
                "        f.write('%d,%d,%d\\n' % (p['RokinaRepaired'], p['RokinaStreaks'], p['RokinaFields']))\n";
            std::string errors;
            ASSERT_EQ(Vspipe(dir, Script(input, "out", 0, "out = core.rokina.Repair(clip, " + std::string(c.arguments) +
                                                              "mask=False)\n" + write),
                             "", &errors),
                      0)
                << errors;
            std::string expected;
            const std::string lines = ReadFile(report);
            for (size_t at = lines.find('\n') + 1; at < lines.size(); at = lines.find('\n', at) + 1) {
                // frame,time,repaired,repaired_percent,streaks,longest_streak,fields,...
                std::vector<std::string> values;
                size_t begin = at;
                for (int i = 0; i < 7; ++i) {
                    const size_t end = lines.find_first_of(",\n", begin);
                    values.push_back(lines.substr(begin, end - begin));
                    begin = end + 1;
                }
                expected += values[2] + "," + values[4] + "," + (values[6] == "field" ? "1" : "0") + "\n";
            }
            EXPECT_EQ(ReadFile(properties), expected);
        }

        const Clip mask = ScriptOutput(dir, Script(input, "core.rokina.Repair(clip, " + std::string(c.arguments) + "mask=True)"));
        EXPECT_FALSE(mask.format.has_chroma);
        EXPECT_EQ(mask.format.bit_depth, clip.format.bit_depth);
        ASSERT_EQ(mask.frames.size(), repairs.size());
        size_t repaired_samples = 0;
        for (size_t f = 0; f < repairs.size(); ++f) {
            for (size_t i = 0; i < repairs[f].size(); ++i) {
                const uint32_t value = LumaSample(mask, mask.frames[f], i);
                ASSERT_EQ(value, repairs[f][i] ? c.maximum : 0) << "frame " << f << ", pixel " << i;
                repaired_samples += repairs[f][i];
            }
        }
        EXPECT_GT(repaired_samples, 0u);
    }
}

// A field of 4:2:0 is a picture of its own, its chroma rows included: the
// frames repaired by field are what SeparateFields, a Repair of each field's
// clip alone and DoubleWeave make of them, with and without motion.
TEST(VapourSynthRepair, FieldsAreThePicturesSeparateFieldsMakes) {
    ScratchDir dir;
    const std::string input = dir.Path("input.y4m");
    WriteClip(input, "yuv420p", 6, "setfield=tff", 100, "160x120", "testsrc2");
    for (const char* motion : {"True", "False"}) {
        SCOPED_TRACE(std::string("motion=") + motion);
        const std::string arguments = std::string("motion=") + motion;
        const Clip by_field = ScriptOutput(dir, Script(input, "core.rokina.Repair(clip, fields='tff', " + arguments + ")"));
        const std::string alone = "fields='off', interlace=False, " + arguments + ")\n";
        const Clip split = ScriptOutput(
            dir, Script(input,
                        "core.std.SelectEvery(core.std.DoubleWeave(core.std.Interleave([top, bottom]), tff=True), 2, 0)",
                        0,
                        "fields = core.std.SeparateFields(clip, tff=True)\n"
                        "top = core.rokina.Repair(core.std.SelectEvery(fields, 2, 0), " + alone +
                            "bottom = core.rokina.Repair(core.std.SelectEvery(fields, 2, 1), " + alone));
        ExpectSameFrames(by_field, split, "by field against the fields split off");
        ASSERT_TRUE(AnyFrameDiffers(by_field, ParseClip(ReadFile(input)))) << "nothing repaired";
    }
}

// With fields='auto', a frame whose _FieldBased is 0 or missing goes as its
// picture says (combed frames by field, the others whole), as rokina decides
// on an untagged stream; the comb map shows whole frames whatever a frame's
// _FieldBased says.
TEST(VapourSynthRepair, AutoJudgesUntaggedFramesAndTheCombMapShowsWholeFrames) {
    ScratchDir dir;
    for (const char* interlace : {" Ip", ""}) {
        SCOPED_TRACE(*interlace ? "_FieldBased 0" : "no _FieldBased");
        const std::string input = dir.Path("input.y4m");
        WriteFile(input, SerializeClip(SwitchingClip(interlace)));
        ExpectSameFrames(RokinaOutput(dir, input, ""), ScriptOutput(dir, Script(input, "core.rokina.Repair(clip)", 4)),
                         "auto");
        ExpectSameFrames(RokinaOutput(dir, input, "--show-comb-map --fields off"),
                         ScriptOutput(dir, Script(input, "core.rokina.Repair(core.std.SetFrameProps(clip, "
                                                         "_FieldBased=2), show_comb_map=True)")),
                         "comb map");
    }
}

struct RefusedCase {
    const char* name;
    const char* expression;  // of `clip`, a 4:2:0 8-bit clip
    const char* message;     // what vspipe's error must say
};

const RefusedCase kRefusedCases[] = {
    {"RGB", "core.rokina.Repair(core.resize.Point(clip, format=vs.RGB24, matrix_in_s='170m'))",
     "Repair: the format RGB24 is not supported: only YUV and GRAY clips are"},
    {"float",
     "core.rokina.Repair(core.resize.Point(clip, format=core.query_video_format(vs.YUV, vs.FLOAT, 32, 1, 1)))",
     "Repair: the format YUV420PS is not supported: only integer samples of 8 to 16 bits are"},
    {"half float GRAY", "core.rokina.Repair(core.resize.Point(clip, format=vs.GRAYH))",
     "Repair: the format GrayH is not supported: only integer samples of 8 to 16 bits are"},
    {"variable format",
     "core.rokina.Repair(core.std.Splice([clip, core.std.BlankClip(clip, format=vs.YUV444P8)], mismatch=True))",
     "Repair: clips of variable format are not supported"},
    {"variable size",
     "core.rokina.Repair(core.std.Splice([clip, core.std.BlankClip(clip, width=64, height=48)], mismatch=True))",
     "Repair: clips of variable size are not supported (the format YUV420P8"},
    {"repairs painted on GRAY",
     "core.rokina.Repair(core.std.ShufflePlanes(clip, 0, vs.GRAY), show_repairs=True)",
     "Repair: show_repairs=True paints the repaired pixels' chroma, and a GRAY clip has none"},
    {"threshold", "core.rokina.Repair(clip, threshold=101)",
     "Repair: threshold must be 0 to 100 (\"しきい値\"), not 101"},
    {"min_run", "core.rokina.Repair(clip, min_run=0)", "Repair: min_run must be 1 to 20 (\"幅\"), not 0"},
    {"comb_level", "core.rokina.Repair(clip, comb_level=-1)",
     "Repair: comb_level must be 0 to 100 (\"ｲﾝﾀｰLv\"), not -1"},
    {"comb_count", "core.rokina.Repair(clip, comb_count=2**40)",
     "Repair: comb_count must be 0 to 100 (\"ｲﾝﾀｰCnt\"), not 1099511627776"},
    {"passes", "core.rokina.Repair(clip, passes=3)", "Repair: passes must be 1 to 2 (\"pass\"), not 3"},
    {"interlace", "core.rokina.Repair(clip, interlace=2)",
     "Repair: interlace must be True or False (1 or 0), not 2"},
    {"lift_below_black", "core.rokina.Repair(clip, lift_below_black=-1)",
     "Repair: lift_below_black must be True or False (1 or 0), not -1"},
    {"motion", "core.rokina.Repair(clip, motion=2)", "Repair: motion must be True or False (1 or 0), not 2"},
    {"fields", "core.rokina.Repair(clip, fields='both')",
     "Repair: fields must be 'auto', 'tff', 'bff' or 'off', not 'both'"},
    {"mask of the tuning view", "core.rokina.Repair(clip, show_repairs=True, mask=True)",
     "Repair: mask=True and show_repairs=True do not go together"},
    {"mask of the comb map", "core.rokina.Repair(clip, show_comb_map=True, mask=True)",
     "Repair: mask=True and show_comb_map=True do not go together"},
    {"mask", "core.rokina.Repair(clip, mask=3)", "Repair: mask must be True or False (1 or 0), not 3"},
    {"comb map by field", "core.rokina.Repair(clip, show_comb_map=True, fields='bff')",
     "Repair: show_comb_map=True and fields='bff' do not go together"},
};

TEST(VapourSynthRepair, RefusesFormatsAndArgumentsNamingThem) {
    ScratchDir dir;
    const std::string input = dir.Path("input.y4m");
    WriteClip(input, "yuv420p", 2);
    for (const RefusedCase& c : kRefusedCases) {
        SCOPED_TRACE(c.name);
        std::string errors;
        EXPECT_NE(Vspipe(dir, Script(input, c.expression), dir.Path("refused.y4m"), &errors), 0);
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    }
}

}  // namespace
