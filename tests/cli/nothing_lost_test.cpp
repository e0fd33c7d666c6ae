// What a careless or unlucky user can do to a run, as real processes: the
// output named as the input, a signal at a random moment, a disk that fills,
// memory that runs out, input that cannot be read, headers from text tools.
// Each case has its exit status and message, and the file it leaves holds
// exactly the stream header and whole frames of what a full run writes.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "harness.h"

namespace {

// What a case leaves in its file.
enum class Leaves {
    kInputUntouched,  // the input clip, unchanged
    kNoFile,          // no file at all
    kEmptyFile,
    kFrames,          // the header and `frames` complete frames of the full run (-1: any number)
    kFramesOfCut,     // the same of a run on the first `frames` frames alone (the last one has no next)
    kExactly,         // the bytes of `exactly`
    kNothingToCheck,  // the output went to a pipe
};

struct ProcessCase {
    const char* name;
    std::string script;  // bash in the scratch folder; "${ROKINA[@]}" runs rokina
    int exit_code;
    std::vector<std::string> messages;  // each a part of standard error (err)
    const char* clip;                    // the input in the folder: big.y4m or small.y4m
    const char* file;                    // the file checked
    Leaves leaves;
    int frames = 0;
    std::string exactly = {};
};

struct Clip {
    std::string input;
    std::string full_run;          // what rokina writes for all of it
    size_t header = 0;
    size_t frame = 0;              // bytes of a frame, its header line included
    std::string cut_run;           // what rokina writes for the first kCutFrames frames alone
    std::string Prefix(int frames) const { return input.substr(0, header + frames * frame); }
};

constexpr int kCutFrames = 3;
constexpr int kNotHere = 77;  // what a case's script exits with where the system lacks what it needs

// A sanitizer reserves terabytes of address space as a program starts, so
// under an address-space limit such a build of rokina cannot even start.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kAddressSpaceLimitsWork = false;
#else
constexpr bool kAddressSpaceLimitsWork = true;
#endif

std::string RokinaArray() { return "ROKINA=(" + Rokina() + ")\n"; }

Clip MakeClip(const ScratchDir& dir, const std::string& size, int frames) {
    Clip clip;
    const std::string clean = FfmpegClip("testsrc2=size=" + size + ":rate=25", "yuv420p", frames);
    WriteFile(dir.Path("clean.y4m"), clean);
    EXPECT_EQ(Shell("cd " + dir.Path("") + " && " + TreeProgram(STREAKS) + " --seed 5 --count 20 clean.y4m noisy.y4m mask.y4m"), 0);
    clip.input = ReadFile(dir.Path("noisy.y4m"));
    clip.header = clip.input.find('\n') + 1;
    clip.frame = (clip.input.size() - clip.header) / frames;
    WriteFile(dir.Path("cut.y4m"), clip.Prefix(kCutFrames));
    EXPECT_EQ(Shell("cd " + dir.Path("") + " && " + Rokina() +
                    " -q noisy.y4m full.y4m && " + Rokina() + " -q cut.y4m cut-run.y4m"), 0);
    clip.full_run = ReadFile(dir.Path("full.y4m"));
    clip.cut_run = ReadFile(dir.Path("cut-run.y4m"));
    EXPECT_NE(clip.full_run, clip.input) << "the clip has nothing to repair";
    return clip;
}

// The number of complete frames of `run` that `written` is, or -1 when it is
// not the header and whole frames of it.
int CompleteFramesOf(const Clip& clip, const std::string& run, const std::string& written) {
    if (written.size() < clip.header || (written.size() - clip.header) % clip.frame != 0) return -1;
    if (run.compare(0, written.size(), written) != 0) return -1;
    return static_cast<int>((written.size() - clip.header) / clip.frame);
}

// A moment in the run of a big clip, from when its first frame is written.
std::string RandomDelay(std::mt19937& random, double most_seconds) {
    return std::to_string(std::uniform_real_distribution<double>(0.0, most_seconds)(random));
}

// Starts rokina on big.y4m in the background, waits for its first frame and
// sends `signal` after `delay` seconds.
std::string SignalAtRandom(const std::string& signal, const std::string& delay) {
    // The settings of the full run (a second pass would change frames judged combed), on one thread,
    // which takes about 0.2 s for the clip: the signals come within 0.06 s of its first frames.
    return "\"${ROKINA[@]}\" --threads 1 big.y4m out.y4m 2> err & pid=$!\n"
           "while [ \"$(stat -c %s out.y4m 2>/dev/null || echo 0)\" -lt 2000000 ] && kill -0 $pid 2>/dev/null; do "
           "sleep 0.002; done\n"
           "sleep " + delay + "; kill -" + signal + " $pid; wait $pid";
}

TEST(NothingLost, EveryCaseEndsWithItsMessageAndOnlyCompleteFrames) {
    ScratchDir clips;
    const Clip big = MakeClip(clips, "1280x720", 40);
    ScratchDir small_clips;
    const Clip small = MakeClip(small_clips, "64x48", 12);
    std::mt19937 random(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));

    const std::string frame_bytes = std::to_string(big.frame);
    const std::string eight_k = "YUV4MPEG2 W7680 H4320 F25:1 Ip C420jpeg\n";
    const ProcessCase cases[] = {
        // The output named as the input, by any path.
        {"same file, same name", "\"${ROKINA[@]}\" small.y4m small.y4m 2> err", 2,
         {"the output small.y4m and the input small.y4m are the same file", "nothing was written"},
         "small.y4m", "small.y4m", Leaves::kInputUntouched},
        {"same file through ./", "\"${ROKINA[@]}\" small.y4m ./small.y4m 2> err", 2,
         {"the output ./small.y4m and the input small.y4m are the same file"}, "small.y4m", "small.y4m",
         Leaves::kInputUntouched},
        {"same file through a hard link", "ln small.y4m link.y4m && \"${ROKINA[@]}\" link.y4m small.y4m 2> err", 2,
         {"are the same file"}, "small.y4m", "small.y4m", Leaves::kInputUntouched},
        {"same file through a symbolic link from another folder",
         "mkdir sub && ln -s ../small.y4m sub/link.y4m && \"${ROKINA[@]}\" small.y4m sub/link.y4m 2> err", 2,
         {"are the same file"}, "small.y4m", "small.y4m", Leaves::kInputUntouched},
        {"standard output appending to the input", "\"${ROKINA[@]}\" < small.y4m >> small.y4m 2> err", 2,
         {"standard output and standard input are the same file"}, "small.y4m", "small.y4m",
         Leaves::kInputUntouched},
        {"/dev/null in and out is no same file", "\"${ROKINA[@]}\" < /dev/null > /dev/null 2> err", 1,
         {"the input is empty"}, "small.y4m", "none", Leaves::kNoFile},

        // Signals during a file-to-file run, at a random moment.
        {"SIGINT", SignalAtRandom("INT", RandomDelay(random, 0.06)), 130,
         {"rokina: stopped by SIGINT: ", " frames written, each complete"}, "big.y4m", "out.y4m", Leaves::kFrames,
         -1},
        {"SIGTERM", SignalAtRandom("TERM", RandomDelay(random, 0.06)), 143, {"rokina: stopped by SIGTERM: "},
         "big.y4m", "out.y4m", Leaves::kFrames, -1},
        {"SIGHUP", SignalAtRandom("HUP", RandomDelay(random, 0.06)), 129, {"rokina: stopped by SIGHUP: "},
         "big.y4m", "out.y4m", Leaves::kFrames, -1},
        {"SIGINT while the input pipe is idle: the frames that have their neighbours",
         "mkfifo idle; (head -c " + std::to_string(small.header + 3 * small.frame) +
             " small.y4m; exec sleep 30) > idle & feeder=$!\n"
             "\"${ROKINA[@]}\" < idle > out.y4m 2> err & pid=$!; sleep 1\n"
             "kill -INT $pid; wait $pid; status=$?; kill $feeder; exit $status",
         130, {"rokina: stopped by SIGINT: 2 frames written, each complete"}, "small.y4m", "out.y4m", Leaves::kFrames,
         2},
        {"SIGTERM while the header is awaited",
         "mkfifo idle; sleep 30 > idle & feeder=$!; \"${ROKINA[@]}\" < idle > out.y4m 2> err & pid=$!; sleep 0.2\n"
         "kill -TERM $pid; wait $pid; status=$?; kill $feeder; exit $status",
         143, {"rokina: stopped by SIGTERM before any output: nothing written"}, "small.y4m", "out.y4m",
         Leaves::kEmptyFile},
        {"a second SIGINT ends a run stuck writing to a pipe",
         "mkfifo full; sleep 30 < full & reader=$!; \"${ROKINA[@]}\" big.y4m > full 2> err & rokina=$!; sleep 0.5\n"
         "kill -INT $rokina; sleep 0.3; kill -0 $rokina || exit 90\n"
         "kill -INT $rokina; wait $rokina; status=$?; kill $reader\n"
         "grep -q stopped err && exit 91; exit $status",
         130, {}, "big.y4m", "none", Leaves::kNothingToCheck},

        // A disk that fills: the file is cut back to its last complete frame.
        {"a tmpfs too small, large frames",
         "mkdir small && unshare -rm bash -c 'mount -t tmpfs -o size=" +
             std::to_string(big.header + big.frame * 5 / 2) + " tmpfs small && \"$@\" big.y4m small/out.y4m "
             "2> err; status=$?; cp small/out.y4m out.y4m; exit $status' bash \"${ROKINA[@]}\"",
         1, {"cannot write the output: No space left on device"}, "big.y4m", "out.y4m", Leaves::kFrames, 2},
        {"a tmpfs too small, frames smaller than the buffer",
         "mkdir small && unshare -rm bash -c 'mount -t tmpfs -o size=32k tmpfs small && \"$@\" "
         "small.y4m small/out.y4m 2> err; status=$?; cp small/out.y4m out.y4m; exit $status' bash \"${ROKINA[@]}\"",
         1, {"cannot write the output: No space left on device"}, "small.y4m", "out.y4m", Leaves::kFrames,
         static_cast<int>((32768 - small.header) / small.frame)},
        {"a full device on standard output", "\"${ROKINA[@]}\" small.y4m > /dev/full 2> err", 1,
         {"cannot write the output: No space left on device"}, "small.y4m", "none", Leaves::kNothingToCheck},

        // Memory that runs out.
        {"8K under ulimit -v", "printf '" + eight_k + "' > 8k.y4m; ulimit -v 4000000; \"${ROKINA[@]}\" 8k.y4m out.y4m 2> err",
         2,
         {"even one thread's window of 7680x4320 frames needs about 3.2 GB, more than half of the",
          "of address space that the limit (ulimit -v) leaves: nothing was written; --ignore-memory-limit runs it"},
         "small.y4m", "out.y4m", Leaves::kNoFile},
        {"8K in a control group with a 3 GB memory limit",
         "printf '" + eight_k + "' > 8k.y4m\n"
         "line=$(grep -E '^[0-9]+:([^:]*,)?memory(,[^:]*)?:' /proc/self/cgroup)\n"
         "if [ -n \"$line\" ]; then group=/sys/fs/cgroup/memory${line##*:} limit=memory.limit_in_bytes\n"
         "else group=/sys/fs/cgroup$(sed -n 's/^0:://p' /proc/self/cgroup) limit=memory.max; fi\n"
         "test=\"$group/rokina-test-$$\"\n"
         "mkdir \"$test\" 2>/dev/null && echo 3000000000 > \"$test/$limit\" && echo $$ > \"$test/cgroup.procs\" || "
         "{ rmdir \"$test\" 2>/dev/null; exit 77; }\n"
         "\"${ROKINA[@]}\" 8k.y4m out.y4m 2> err; status=$?\n"
         "echo $$ > \"$group/cgroup.procs\"; rmdir \"$test\"; exit $status",
         2, {"even one thread's window of 7680x4320 frames needs about 3.2 GB, more than half of the 3.0 GB that the "
             "control group's memory limit allows"},
         "small.y4m", "out.y4m", Leaves::kNoFile},
        {"8K under ulimit -v, insisted",
         "(printf '" + eight_k + "'; for i in 1 2; do printf 'FRAME\\n'; head -c 49766400 /dev/zero; done) > 8k.y4m\n"
         "ulimit -v 1000000; \"${ROKINA[@]}\" --ignore-memory-limit 8k.y4m out.y4m 2> err",
         1, {"frame 0 (counting from 0): ", "out of memory", "the 0 frames before it were written"}, "small.y4m",
         "out.y4m", Leaves::kExactly, 0, eight_k},

        // Input that cannot be read.
        {"a directory as input", "mkdir folder; \"${ROKINA[@]}\" folder out.y4m 2> err", 1,
         {"folder: cannot read the input: Is a directory"}, "small.y4m", "out.y4m", Leaves::kNoFile},
        {"a directory as raw input", "mkdir folder; \"${ROKINA[@]}\" --raw 4x4 folder out.raw 2> err", 1,
         {"frame 0 (counting from 0): cannot read the input: Is a directory; the 0 frames before it were written"},
         "small.y4m", "out.raw", Leaves::kEmptyFile},
        {"an input error at once", "\"${ROKINA[@]}\" /proc/self/mem out.y4m 2> err", 1,
         {"/proc/self/mem: cannot read the input: Input/output error"}, "small.y4m", "out.y4m", Leaves::kNoFile},
        {"an input error at a frame boundary (a terminal hung up)",
         "python3 -c '\n"
         "import os, subprocess, sys, time, tty\n"
         "master, slave = os.openpty()\n"
         "tty.setraw(slave)\n"
         "rokina = subprocess.Popen(sys.argv[1:], stdin=slave, stderr=open(\"err\", \"w\"))\n"
         "os.close(slave)\n"
         "data = open(\"small.y4m\", \"rb\").read()[:" + std::to_string(small.header + kCutFrames * small.frame) + "]\n"
         "for i in range(0, len(data), 1024): os.write(master, data[i:i + 1024])\n"
         "time.sleep(1)\n"
         "os.close(master)\n"
         "sys.exit(rokina.wait())' \"${ROKINA[@]}\" - out.y4m",
         1, {"frame 3 (counting from 0): cannot read the input: Input/output error; the 3 frames before it were written"},
         "small.y4m", "out.y4m", Leaves::kFramesOfCut, kCutFrames},
        {"an unreadable file",
         "cp small.y4m locked.y4m; chmod 000 locked.y4m\n"
         "as_user=(); [ \"$(id -u)\" = 0 ] && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)\n"
         "\"${as_user[@]}\" \"${ROKINA[@]}\" locked.y4m out.y4m 2> err",
         1, {"cannot open input locked.y4m: Permission denied"}, "small.y4m", "out.y4m", Leaves::kNoFile},

        // Headers and frames that a text tool has been at.
        {"CRLF header", "sed 's/$/\\r/' small.y4m > crlf.y4m; \"${ROKINA[@]}\" crlf.y4m out.y4m 2> err", 1,
         {"crlf.y4m: malformed header: it has CRLF line ends"}, "small.y4m", "out.y4m", Leaves::kNoFile},
        {"CRLF frame header",
         "head -1 small.y4m > crlf.y4m; printf 'FRAME\\r\\n' >> crlf.y4m; tail -c +" +
             std::to_string(small.header + 7) + " small.y4m >> crlf.y4m; \"${ROKINA[@]}\" crlf.y4m out.y4m 2> err",
         1, {"frame 0 (counting from 0): frame header has a CRLF line end"}, "small.y4m", "out.y4m",
         Leaves::kFrames, 0},
        {"unknown interlace tag", "sed '1s/ Ip / Ix /' small.y4m > ix.y4m; \"${ROKINA[@]}\" ix.y4m out.y4m 2> err", 1,
         {"ix.y4m: unsupported interlace tag Ix (Ip progressive, It top field first"}, "small.y4m", "out.y4m",
         Leaves::kNoFile},
        {"one frame before a cut", "head -c " + std::to_string(small.header + small.frame + 100) +
                                       " small.y4m | \"${ROKINA[@]}\" > out.y4m 2> err",
         1, {"frame 1 (counting from 0): the input ends inside the frame", "; the 1 frame before it was written"},
         "small.y4m", "out.y4m", Leaves::kNothingToCheck},

        // A live reader gets each frame as it is written, not when a buffer fills.
        {"frames flushed to a pipe as they are written",
         "mkfifo idle; (head -c " + std::to_string(small.header + 3 * small.frame) +
             " small.y4m; exec sleep 30) > idle & feeder=$!\n"
             "\"${ROKINA[@]}\" < idle 2> err | head -c " + std::to_string(small.header + 2 * small.frame) +
             " > out.y4m &\n"
             "for i in $(seq 400); do [ \"$(stat -c %s out.y4m)\" -ge " +
             std::to_string(small.header + 2 * small.frame) + " ] && break; sleep 0.05; done\n"
             "kill $feeder; wait; [ \"$(stat -c %s out.y4m)\" -ge " + std::to_string(small.header + 2 * small.frame) +
             " ]",
         0, {}, "small.y4m", "out.y4m", Leaves::kFrames, 2},
    };
    for (const ProcessCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Clip& clip = std::string(c.clip) == "big.y4m" ? big : small;
        if (!kAddressSpaceLimitsWork && c.script.find("ulimit -v") != std::string::npos) {
            std::printf("[%s] not tried: a sanitizer's build cannot start under ulimit -v\n", c.name);
            continue;
        }
        // A signal that came after the end tests nothing: such a run is tried again, sooner.
        for (int attempt = 0;; ++attempt) {
            ScratchDir dir;
            WriteFile(dir.Path(c.clip), clip.input);
            // Job control, so that a background rokina keeps SIGINT; the shell's job notices go nowhere.
            const auto begin = std::chrono::steady_clock::now();
            const int status =
                Shell("cd " + dir.Path("") + " && set -m && exec 2> /dev/null\n" + RokinaArray() + c.script);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            if (status == kNotHere) {
                std::printf("[%s] not tried: the system does not allow it here\n", c.name);
                break;
            }
            const std::string path = c.file[0] == '/' ? c.file : dir.Path(c.file);
            const std::string written = ReadFile(path);
            if (c.leaves == Leaves::kFrames && c.frames < 0 && status == 0 && written == clip.full_run &&
                attempt < 5) {
                continue;
            }
            const std::string error = ReadFile(dir.Path("err"));
            EXPECT_EQ(status, c.exit_code) << error;
            for (const std::string& message : c.messages) {
                EXPECT_NE(error.find(message), std::string::npos) << error;
            }
            EXPECT_EQ(error.find("Sanitizer"), std::string::npos) << error;
            switch (c.leaves) {
                case Leaves::kInputUntouched:
                    EXPECT_TRUE(written == clip.input) << "the input was changed";
                    break;
                case Leaves::kNoFile:
                    EXPECT_FALSE(FileExists(path));
                    break;
                case Leaves::kEmptyFile:
                    EXPECT_TRUE(FileExists(path));
                    EXPECT_EQ(written.size(), 0u);
                    break;
                case Leaves::kFrames: {
                    const int frames = CompleteFramesOf(clip, clip.full_run, written);
                    EXPECT_GE(frames, 0) << written.size() << " bytes: not the header and complete frames";
                    if (c.frames >= 0) {
                        EXPECT_EQ(frames, c.frames);
                    }
                    if (c.frames < 0 && frames >= 0) {
                        const std::string said =
                            frames == 0 ? "no frame" : std::to_string(frames) + (frames == 1 ? " frame" : " frames");
                        EXPECT_NE(error.find(": " + said + " written"), std::string::npos) << error;
                        std::printf("%s: %d of %zu frames written\n", c.name, frames,
                                    (clip.input.size() - clip.header) / clip.frame);
                    }
                    break;
                }
                case Leaves::kFramesOfCut:
                    EXPECT_TRUE(written == clip.cut_run) << written.size() << " bytes";
                    break;
                case Leaves::kExactly:
                    EXPECT_TRUE(written == c.exactly) << written.size() << " bytes";
                    break;
                case Leaves::kNothingToCheck:
                    break;
            }
            // The table of the closing note: what each case printed.
            std::printf("[%s] exit %d (%.1f s)\n%s\n", c.name, status, seconds, error.c_str());
            break;
        }
    }
}

}  // namespace
