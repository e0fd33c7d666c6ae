#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "clip.h"
#include "harness.h"

// Capture files made by the real ffmpeg, repaired in one command: everything
// but the repaired video comes out as it went in, and the video as the Y4M
// pipe would have repaired it.

namespace {

const char kQuiet[] = "ffmpeg -nostdin -loglevel error -y ";

// A subtitle file and chapters with a title, for the captures that carry them.
void WriteSidecars(const ScratchDir& dir) {
    WriteFile(dir.Path("subs.srt"),
              "1\n00:00:00,000 --> 00:00:00,800\nfirst line\n\n2\n00:00:01,000 --> 00:00:01,600\nsecond line\n");
    WriteFile(dir.Path("chapters.txt"),
              ";FFMETADATA1\ntitle=tape 3\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1000\ntitle=one\n"
              "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1000\nEND=2000\ntitle=two\n");
}

struct Capture {
    const char* name;
    const char* input;    // the file's name, in the scratch folder
    const char* output;
    const char* make;     // ffmpeg's arguments after the inputs testsrc2 (0) and sine (1), before the file
    const char* extra_inputs;  // further ffmpeg inputs
    const char* fields;   // what --fields auto should choose: the Y4M pipe is given it
    const char* said;     // and what the summary says of it
    const char* codec = "ffv1";  // the output's video codec
    const char* options = "";    // rokina's
    const char* pixel_format = nullptr;  // the output's, where it is not the input's
};

const Capture kCaptures[] = {
    {"HuffYUV AVI 4:2:2, 16-bit PCM stereo", "capture.avi", "repaired.mkv",
     "-t 2 -c:v huffyuv -pix_fmt yuv422p -c:a pcm_s16le -ac 2", "", "off", "auto (the file says no field order): 0 of 50 frames combed, all repaired whole"},
    {"FFV1 MKV 10-bit 4:2:2, FLAC, subtitles, chapters, a font attached", "capture.mkv", "repaired.mkv",
     "-map 0:v -map 1:a -map 2:s -map_metadata 3 -map_chapters 3 -t 2 -c:v ffv1 -level 3 -pix_fmt yuv422p10le "
     "-color_primaries bt709 -color_trc bt709 -colorspace bt709 -c:a flac -c:s srt "
     "-attach /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf -metadata:s:t mimetype=application/x-truetype-font",
     "-i subs.srt -i chapters.txt", "off", "off (auto: the file says progressive)"},
    {"DV AVI 4:1:1 (NTSC, bottom field first), PCM", "capture.avi", "repaired.mkv",
     "-t 1 -s 720x480 -r 30000/1001 -c:v dvvideo -pix_fmt yuv411p -c:a pcm_s16le -ac 2", "", "bff",
     "each frame's own flags (auto: the file says no field order, its frames' flags do), 25 frames by field"},
    {"ProRes MOV 4:2:2 10-bit, 24-bit PCM", "capture.mov", "repaired.mkv",
     "-t 1 -c:v prores_ks -pix_fmt yuv422p10le -c:a pcm_s24le", "", "off", "off (auto: the file says progressive)"},
    {"v210 MOV into v210 MOV", "capture.mov", "repaired.mov", "-t 1 -c:v v210 -c:a pcm_s16le", "", "off",
     "off (auto: the file says progressive)", "v210",
     "--codec v210"},
    {"v210 MOV with AAC and a timecode track into v210 MOV", "capture.mov", "repaired.mov",
     "-t 1 -c:v v210 -c:a aac -timecode 10:23:45:12", "", "off", "off (auto: the file says progressive)", "v210",
     "--codec v210"},
    {"uncompressed UYVY AVI (packed 4:2:2), PCM", "capture.avi", "repaired.mkv",
     "-t 1 -c:v rawvideo -pix_fmt uyvy422 -c:a pcm_s16le", "", "off", "auto (the file says no field order): 0 of 25 frames combed, all repaired whole",
     "ffv1", "", "yuv422p"},
    {"MPEG-2 transport stream, interlaced top field first, MP2", "capture.ts", "repaired.mkv",
     "-t 1 -s 720x576 -vf setfield=tff -c:v mpeg2video -flags +ilme+ildct -top 1 -b:v 8M -c:a mp2", "", "tff",
     "tff (auto: the file says top field first)"},
    {"FFV1 MKV 4:2:0 of an odd width, which FFV1 cannot cut into 16 slices, PCM", "capture.mkv", "repaired.mkv",
     "-t 1 -vf format=yuv444p,crop=319:239:0:0 -pix_fmt yuv420p -c:v ffv1 -c:a pcm_s16le", "", "off",
     "off (auto: the file says progressive)"},
    {"variable frame rate MKV, PCM", "capture.mkv", "repaired.mkv",
     "-t 2 -vf select='not(eq(mod(n\\,3)\\,1))' -fps_mode vfr -c:v ffv1 -c:a pcm_s16le", "", "off",
     "off (auto: the file says progressive)"},
};

// ffprobe's view of every stream, one line each (a transport stream lists them twice).
std::string StreamsOf(const std::string& path) {
    std::string streams = ShellOutput(
        "ffprobe -v error -show_entries stream=index,codec_type,codec_name,pix_fmt,field_order,color_range,"
        "color_space,color_primaries,color_transfer,chroma_location,sample_aspect_ratio,sample_rate,channels"
        ":stream_tags=timecode "
        "-of compact=nk=0 " + Quote(path) + " | grep ^stream | sed 's/|side_data|$//' | sort -u");
    return streams;
}

// Each packet's size and checksum in one stream (ffmpeg's framemd5 without the timestamps, whose
// units are the container's, and without side data that only a transport stream carries).
std::string PacketsOf(const std::string& path, int stream) {
    return ShellOutput(std::string(kQuiet) + "-i " + Quote(path) + " -map 0:" + std::to_string(stream) +
                       " -c copy -f framemd5 - | grep -v '^#' | cut -d, -f5,6");
}

// The attached files: their names, types and a checksum of their bytes.
std::string AttachmentsOf(const std::string& path) {
    return ShellOutput("ffprobe -v error -select_streams t -show_data_hash MD5 -show_entries "
                       "stream=extradata_hash:stream_tags=filename,mimetype -of compact " + Quote(path) + " | grep ^stream");
}

// Presentation times in seconds of one stream's packets, in presentation order.
std::vector<double> TimesOf(const std::string& path, const std::string& stream) {
    std::istringstream lines(ShellOutput("ffprobe -v error -select_streams " + stream +
                                         " -show_entries packet=pts_time -of csv=p=0 " + Quote(path) + " | sort -g"));
    std::vector<double> times;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line != "N/A") times.push_back(std::atof(line.c_str()));
    }
    return times;
}

// Times agree to the millisecond (Matroska's unit).
void ExpectSameTimes(const std::vector<double>& expected, const std::vector<double>& actual, const char* what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], 0.0011) << what << " packet " << i;
    }
}

// The decoded video as raw samples in the pixel format it has, every frame as it is stored.
std::string DecodedVideo(const std::string& path, const std::string& pixel_format) {
    return ShellOutput(std::string(kQuiet) + "-i " + Quote(path) + " -map 0:v:0 -fps_mode passthrough -f rawvideo " +
                       "-pix_fmt " + pixel_format + " -");
}

// One entry of the first video stream as ffprobe gives it (once, though a transport stream lists it twice).
std::string VideoStreamEntry(const std::string& path, const std::string& entry) {
    std::string value = ShellOutput("ffprobe -v error -select_streams v:0 -show_entries stream=" + entry +
                                    " -of default=nw=1:nk=1 " + Quote(path) + " | head -n 1");
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
    return value;
}

std::string PixelFormatOf(const std::string& path) { return VideoStreamEntry(path, "pix_fmt"); }

// The samples of every frame of a Y4M clip, back to back.
std::string FramesOf(const Clip& clip) {
    std::string frames;
    for (const auto& frame : clip.frames) frames.append(frame.begin(), frame.end());
    return frames;
}

// What the Y4M pipe gives for the same frames: ffmpeg decodes, rokina repairs.
std::string Y4mPipeVideo(const ScratchDir& dir, const std::string& input, const std::string& options,
                         const std::string& pixel_format) {
    const std::string repaired = dir.Path("pipe.y4m");
    EXPECT_EQ(Shell(std::string(kQuiet) + "-i " + Quote(input) + " -map 0:v:0 -fps_mode passthrough -strict -1 " +
                    "-pix_fmt " + pixel_format + " -f yuv4mpegpipe - | " + Rokina() + " --quiet " + options + " > " + Quote(repaired)),
              0);
    return FramesOf(ParseClip(ReadFile(repaired)));
}

int StreamCount(const std::string& path) {
    return std::atoi(ShellOutput("ffprobe -v error -show_entries format=nb_streams -of csv=p=0 " + Quote(path)).c_str());
}

// Decodes every stream to the end; empty when ffmpeg found nothing wrong.
std::string DecodingErrors(const std::string& path) {
    return ShellOutput("ffmpeg -nostdin -v error -i " + Quote(path) + " -map 0:v -map 0:a? -f null - 2>&1");
}

int64_t VideoFrames(const std::string& path) {
    return std::atoll(ShellOutput("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                  "stream=nb_read_frames -of csv=p=0 " + Quote(path)).c_str());
}

std::string MakeCapture(const ScratchDir& dir, const Capture& capture) {
    WriteSidecars(dir);
    const std::string input = dir.Path(capture.input);
    EXPECT_EQ(Shell("cd " + Quote(dir.Path("")) + " && " + kQuiet +
                    "-f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i sine=sample_rate=48000 " +
                    capture.extra_inputs + " " + capture.make + " " + Quote(input)),
              0)
        << capture.name;
    return input;
}

TEST(MediaFiles, EveryStreamTagAndTimestampKeptAndTheVideoRepairedAsThroughTheY4mPipe) {
    for (const Capture& capture : kCaptures) {
        SCOPED_TRACE(capture.name);
        ScratchDir dir;
        const std::string input = MakeCapture(dir, capture);
        const std::string output = dir.Path(capture.output);
        const std::string summary = dir.Path("summary.txt");
        ASSERT_EQ(Shell(Rokina() + " " + capture.options + " " + Quote(input) + " " + Quote(output) + " 2> " +
                        Quote(summary)),
                  0)
            << ReadFile(summary);
        EXPECT_NE(ReadFile(summary).find(std::string("fields: ") + capture.said), std::string::npos)
            << ReadFile(summary);

        // The streams, their codecs and every tag, the video's codec aside.
        std::string expected = StreamsOf(input);
        std::string actual = StreamsOf(output);
        const std::string in_codec = "codec_name=" + VideoStreamEntry(input, "codec_name");
        const std::string out_codec = std::string("codec_name=") + capture.codec;
        ASSERT_NE(expected.find(in_codec), std::string::npos) << expected;
        ASSERT_NE(actual.find(out_codec), std::string::npos) << actual;
        expected.replace(expected.find(in_codec), in_codec.size(), "codec_name=VIDEO");
        if (capture.pixel_format != nullptr) {
            const std::string in_format = "pix_fmt=" + PixelFormatOf(input);
            ASSERT_NE(expected.find(in_format), std::string::npos) << expected;
            expected.replace(expected.find(in_format), in_format.size(), std::string("pix_fmt=") + capture.pixel_format);
        }
        actual.replace(actual.find(out_codec), out_codec.size(), "codec_name=VIDEO");
        EXPECT_EQ(actual, expected);

        // Every other stream's packets, and the timestamps of all.
        const int streams = StreamCount(input);
        ASSERT_EQ(StreamCount(output), streams);
        for (int s = 0; s < streams; ++s) {
            SCOPED_TRACE("stream " + std::to_string(s));
            if (s != 0) {
                EXPECT_EQ(PacketsOf(output, s), PacketsOf(input, s));
            }
            ExpectSameTimes(TimesOf(input, std::to_string(s)), TimesOf(output, std::to_string(s)), "timestamps");
        }
        EXPECT_EQ(AttachmentsOf(output), AttachmentsOf(input));
        EXPECT_EQ(ShellOutput("ffprobe -v error -show_entries chapter=start_time,end_time:chapter_tags:format_tags"
                              "=title -of compact " + Quote(output)),
                  ShellOutput("ffprobe -v error -show_entries chapter=start_time,end_time:chapter_tags:format_tags"
                              "=title -of compact " + Quote(input)));

        // The video: what the Y4M pipe makes of the same frames, nothing lost in the encoding.
        const std::string pixel_format = PixelFormatOf(output);
        const std::string pipe = Y4mPipeVideo(dir, input, std::string("--fields ") + capture.fields, pixel_format);
        const std::string decoded = DecodedVideo(output, pixel_format);
        EXPECT_EQ(decoded.size(), pipe.size());
        EXPECT_TRUE(decoded == pipe) << "the video differs from the Y4M pipe's";
        EXPECT_FALSE(decoded == DecodedVideo(input, pixel_format)) << "nothing was repaired";
        EXPECT_EQ(DecodingErrors(output), "");
    }
}

// A MOV's timecode track goes into a MOV output (above); a container that
// cannot hold one names it, and with the track left out the video keeps its
// start timecode as a tag.
TEST(MediaFiles, ATimecodeTrackIsNamedWhereTheContainerCannotHoldIt) {
    ScratchDir dir;
    const std::string input = dir.Path("capture.mov");
    ASSERT_EQ(Shell(std::string(kQuiet) + "-f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i sine=sample_rate=48000 "
                    "-t 1 -c:v prores_ks -pix_fmt yuv422p10le -c:a pcm_s16le -timecode 10:23:45:12 " + Quote(input)),
              0);
    const std::string output = dir.Path("repaired.mkv");
    const std::string messages = dir.Path("messages.txt");
    EXPECT_EQ(Shell(Rokina() + " " + Quote(input) + " " + Quote(output) + " 2> " + Quote(messages)), 2);
    EXPECT_NE(ReadFile(messages).find("cannot hold stream 2 (data, tmcd), the timecode track of " + input +
                                      " (a .mov output holds it); leave it out with --drop-stream 2, and the video "
                                      "keeps its start timecode 10:23:45:12 as a tag"),
              std::string::npos)
        << ReadFile(messages);
    EXPECT_FALSE(FileExists(output));
    EXPECT_EQ(Shell(Rokina() + " --quiet --drop-stream 2 " + Quote(input) + " " + Quote(output)), 0);
    EXPECT_EQ(ShellOutput("ffprobe -v error -select_streams v:0 -show_entries stream_tags=timecode -of "
                          "default=nw=1:nk=1 " + Quote(output)),
              "10:23:45:12\n");
    EXPECT_EQ(PacketsOf(output, 1), PacketsOf(input, 1));
}

// An FFV1 capture with slice CRCs, 50 frames and sound, damaged in the middle.
std::string DamagedCapture(const ScratchDir& dir) {
    const std::string clean = dir.Path("clean.mkv");
    EXPECT_EQ(Shell(std::string(kQuiet) + "-f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i "
                    "sine=sample_rate=48000 -t 2 -c:v ffv1 -level 3 -g 1 -slices 4 -slicecrc 1 -c:a pcm_s16le " +
                    Quote(clean)),
              0);
    std::string bytes = ReadFile(clean);
    for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 200; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x55);
    const std::string damaged = dir.Path("damaged.mkv");
    WriteFile(damaged, bytes);
    return damaged;
}

TEST(MediaFiles, DecodingErrorIsNamedAndTheRunGoesOnOrStopsWithAPlayableFile) {
    ScratchDir dir;
    const std::string damaged = DamagedCapture(dir);
    const std::string clean = dir.Path("clean.mkv");
    const std::string output = dir.Path("repaired.mkv");
    const std::string messages = dir.Path("messages.txt");
    EXPECT_EQ(Shell(Rokina() + " " + Quote(damaged) + " " + Quote(output) + " 2> " + Quote(messages)), 1);
    EXPECT_NE(ReadFile(messages).find("frame 25 (00:00:01.000): decoding error: slice CRC mismatch"), std::string::npos)
        << ReadFile(messages);
    EXPECT_EQ(VideoFrames(output), 50);
    EXPECT_EQ(DecodingErrors(output), "");
    EXPECT_EQ(PacketsOf(output, 1), PacketsOf(clean, 1));

    // Every frame but the damaged one and the two that compare with it repaired as in the clean file.
    const std::string pipe = Y4mPipeVideo(dir, clean, "", "yuv420p");
    const std::string decoded = DecodedVideo(output, "yuv420p");
    ASSERT_EQ(decoded.size(), pipe.size());
    const size_t frame_bytes = 320 * 240 * 3 / 2;
    for (size_t f = 0; f < 50; ++f) {
        if (f >= 24 && f <= 26) continue;
        EXPECT_TRUE(decoded.compare(f * frame_bytes, frame_bytes, pipe, f * frame_bytes, frame_bytes) == 0)
            << "frame " << f;
    }

    EXPECT_EQ(Shell(Rokina() + " --quiet --stop-on-error " + Quote(damaged) + " " + Quote(output) + " 2> " +
                    Quote(messages)),
              1);
    EXPECT_NE(ReadFile(messages).find("--stop-on-error"), std::string::npos) << ReadFile(messages);
    const int64_t kept = VideoFrames(output);
    EXPECT_GE(kept, 25);
    EXPECT_LT(kept, 50);
    EXPECT_EQ(DecodingErrors(output), "");
}

// A capture whose end is missing (the capture program crashed, a copy broke
// off): every frame the file still holds is written, the sound up to the
// cut, and the run says the file is damaged (exit 1), whichever container.
TEST(MediaFiles, ACaptureCutShortIsNamedAndEveryFrameItHoldsIsWritten) {
    struct Cut {
        const char* name;
        const char* file;
        std::vector<std::string> messages;
    };
    const Cut cuts[] = {
        {"Matroska", "cut.mkv",
         {"rokina: reading ", "cut.mkv after 30 video packets: File ended prematurely (the file is damaged or cut short",
          "1 decoding error in the input (named above); every frame the decoder gave was written"}},
        {"AVI, the frame cut in two named with its number and time", "cut.avi",
         {"frame 30 (00:00:01.200): decoding error: the file marks its packet as damaged",
          "frame 30 (00:00:01.200): the decoder could not decode its packet",
          "2 decoding errors in the input (named above); every frame the decoder gave was written"}},
    };
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const std::string whole = dir.Path(std::string("whole") + (c.file + 3));
        ASSERT_EQ(Shell(std::string(kQuiet) + "-f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i "
                        "sine=sample_rate=48000 -t 2 -c:v huffyuv -pix_fmt yuv422p -c:a pcm_s16le " + Quote(whole)),
                  0);
        const std::string cut = dir.Path(c.file);
        const std::string bytes = ReadFile(whole);
        WriteFile(cut, bytes.substr(0, bytes.size() * 3 / 5));
        const std::string output = dir.Path("repaired.mkv");
        const std::string messages = dir.Path("messages.txt");
        EXPECT_EQ(Shell(Rokina() + " " + Quote(cut) + " " + Quote(output) + " 2> " + Quote(messages)), 1);
        for (const std::string& message : c.messages) {
            EXPECT_NE(ReadFile(messages).find(message), std::string::npos) << ReadFile(messages);
        }
        EXPECT_EQ(VideoFrames(output), VideoFrames(cut));
        EXPECT_EQ(PacketsOf(output, 1), PacketsOf(cut, 1));
        EXPECT_EQ(DecodingErrors(output), "");
    }
}

TEST(MediaFiles, FullDiskLeavesAPlayableFileOfTheFramesWritten) {
    ScratchDir dir;
    const Capture& capture = kCaptures[0];
    const std::string input = MakeCapture(dir, capture);
    const std::string disk = dir.Path("disk");
    const std::string messages = dir.Path("messages.txt");
    Shell("mkdir " + Quote(disk));
    // A tmpfs of 300 kB in a mount namespace of the run's own where the system allows it; else a
    // file size limit, which fails the writes past it just as a full disk does.
    const std::string run = Rokina() + " " + Quote(input) + " " + Quote(disk + "/repaired.mkv") + " 2> " +
                            Quote(messages);
    const bool tmpfs = Shell("unshare -m true 2>/dev/null") == 0;
    const std::string script =
        tmpfs ? "unshare -m bash -c " + Quote("mount -t tmpfs -o size=300k tmpfs " + Quote(disk) + " && " + run +
                                              "; status=$?; cp " + Quote(disk + "/repaired.mkv") + " " +
                                              Quote(dir.Path("kept.mkv")) + "; exit $status")
              : "trap '' XFSZ; ulimit -f 300; " + run + "; status=$?; cp " + Quote(disk + "/repaired.mkv") + " " +
                    Quote(dir.Path("kept.mkv")) + "; exit $status";
    EXPECT_EQ(Shell(script), 1) << ReadFile(messages);
    EXPECT_NE(ReadFile(messages).find("cannot write"), std::string::npos) << ReadFile(messages);
    const int64_t frames = VideoFrames(dir.Path("kept.mkv"));
    EXPECT_GT(frames, 5);
    EXPECT_LT(frames, 50);
    EXPECT_EQ(ShellOutput("ffmpeg -nostdin -v error -i " + Quote(dir.Path("kept.mkv")) +
                          " -map 0:v -map 0:a? -f null - 2>&1 | grep -v 'File ended prematurely'"),
              "");
}

TEST(MediaFiles, StopBySigintLeavesAFinishedFileOfTheFramesWritten) {
    ScratchDir dir;
    const std::string input = dir.Path("capture.avi");
    ASSERT_EQ(Shell(std::string(kQuiet) + "-f lavfi -i testsrc2=size=640x480:rate=25 -f lavfi -i sine=sample_rate=48000 "
                    "-t 20 -c:v huffyuv -pix_fmt yuv422p -c:a pcm_s16le -ac 2 " + Quote(input)),
              0);
    const std::string output = dir.Path("repaired.mkv");
    const std::string messages = dir.Path("messages.txt");
    // A script's background job starts with SIGINT ignored; rokina is started with it as a terminal gives it.
    const std::string script =
        "python3 -c 'import os, signal, sys; signal.signal(signal.SIGINT, signal.SIG_DFL); "
        "os.execvp(sys.argv[1], sys.argv[1:])' " + Rokina() + " --threads 2 " + Quote(input) + " " + Quote(output) +
        " 2> " + Quote(messages) + " & pid=$!; "
        "while kill -0 $pid 2>/dev/null && [ \"$(stat -c %s " + Quote(output) + " 2>/dev/null || echo 0)\" -lt 2000000 ]; "
        "do sleep 0.02; done; "
        "kill -INT $pid; wait $pid";
    EXPECT_EQ(Shell(script), 130) << ReadFile(messages);
    EXPECT_NE(ReadFile(messages).find("stopped by SIGINT"), std::string::npos) << ReadFile(messages);
    const int64_t frames = VideoFrames(output);
    EXPECT_GT(frames, 0);
    EXPECT_LT(frames, 500);
    // Finished: the decoder reads it to its end without a word (no "File ended prematurely").
    EXPECT_EQ(DecodingErrors(output), "");
    EXPECT_EQ(StreamCount(output), 2);
}

struct Refusal {
    const char* name;
    const char* options;
    const char* output;
    const char* message;
};

TEST(MediaFiles, BadNamesAndOptionsAreRefusedBeforeAnythingIsWritten) {
    ScratchDir dir;
    const std::string input = MakeCapture(dir, kCaptures[1]);  // video, audio, subtitles, a font
    WriteFile(dir.Path("clip.y4m"), FfmpegClip("testsrc=size=64x48:rate=25", "yuv420p", 2));
    const Refusal cases[] = {
        {"unknown encoder", "--codec nonesuch", "out.mkv", "--codec nonesuch: no such video encoder"},
        {"an audio encoder", "--codec flac", "out.mkv", "--codec flac: no such video encoder"},
        {"unknown pixel format", "--pixel-format yuv999p", "out.mkv", "--pixel-format yuv999p: no such pixel format"},
        {"a pixel format the encoder cannot take", "--codec mjpeg --pixel-format gray16le", "out.mkv",
         "--pixel-format gray16le: mjpeg takes"},
        {"an encoder that cannot take the input's format", "--codec huffyuv --drop-stream 2", "out.avi",
         "huffyuv cannot take yuv422p10le as it is; name the format to convert to with --pixel-format"},
        {"unknown encoder option", "--codec-option nonesuch=1", "out.mkv",
         "--codec-option nonesuch: the ffv1 encoder has no such option"},
        {"a stream the container cannot hold", "", "out.avi",
         "cannot hold stream 2 (subtitle, subrip) of " },
        {"a video codec the container cannot hold", "", "out.mov", "cannot hold ffv1 video"},
        {"a container that no name tells", "", "out.xyz", "cannot tell a container from the name"},
        {"no output file", "", "-", "not into standard output"},
        {"the input as output", "", "capture.mkv", "are the same file (through another name or a link): writing it "
         "would destroy the input, so nothing was written; name another output file, e.g. repaired.mkv"},
        {"a video stream that is audio", "--video-stream 1", "out.mkv", "stream 1 (audio, flac) is not a video"},
        {"a video stream beyond the file", "--video-stream 7", "out.mkv", "has 4 streams (0 to 3)"},
        {"dropping the video", "--drop-stream 0", "out.mkv", "--drop-stream 0 is the video stream"},
        {"dropping a stream beyond the file", "--drop-stream 4", "out.mkv", "--drop-stream 4: "},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string messages = dir.Path("messages.txt");
        const std::string output = c.output == std::string("-") ? "-" : dir.Path(c.output);
        EXPECT_EQ(Shell(Rokina() + " " + c.options + " " + Quote(input) + " " + Quote(output) + " 2> " +
                        Quote(messages) + " > " + Quote(dir.Path("stdout"))),
                  2);
        EXPECT_NE(ReadFile(messages).find(c.message), std::string::npos) << ReadFile(messages);
        if (c.output != std::string("capture.mkv")) {
            EXPECT_FALSE(FileExists(dir.Path(c.output)));
        }
        EXPECT_EQ(ReadFile(dir.Path("stdout")), "");
    }
    EXPECT_EQ(VideoFrames(input), 50) << "the input was touched";

    // A Y4M stream takes none of the media options.
    EXPECT_EQ(Shell(Rokina() + " --codec ffv1 " + Quote(dir.Path("clip.y4m")) + " " + Quote(dir.Path("o.y4m")) +
                    " 2>/dev/null"),
              2);
    EXPECT_FALSE(FileExists(dir.Path("o.y4m")));

    // A stream left out is left out, and the others still come through whole.
    EXPECT_EQ(Shell(Rokina() + " --quiet --drop-stream 2 " + Quote(input) + " " + Quote(dir.Path("out.mkv"))), 0);
    EXPECT_EQ(StreamCount(dir.Path("out.mkv")), 3);
    EXPECT_EQ(PacketsOf(dir.Path("out.mkv"), 1), PacketsOf(input, 1));
}

// A file of the output's name is replaced only once the output's container
// has taken the streams: a run refused before then (by rokina or by the
// muxer) leaves it as it was and nothing beside it.
TEST(MediaFiles, AnOldOutputIsKeptWhenTheRunIsRefusedAndReplacedWhole) {
    ScratchDir dir;
    const std::string input = MakeCapture(dir, kCaptures[1]);  // video, audio, subtitles (2), a font (3)
    struct Old {
        const char* name;
        const char* options;
        const char* output;
        int exit_code;
        const char* message;
    };
    const Old cases[] = {
        {"refused by rokina", "--codec nonesuch", "old.mkv", 2, "no such video encoder"},
        {"refused by the Y4M muxer", "", "old.y4m", 2, "YUV4MPEG pipe (" },
        {"refused by the AVI muxer (the font)", "--drop-stream 2", "old.avi", 2, "AVI (Audio Video Interleaved) ("},
        {"replaced, through a link, by a shorter file", "--quiet", "link.mkv", 0, ""},
    };
    const std::string old_bytes(3000000, 'o');
    for (const Old& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir out;
        const std::string output = out.Path(c.output);
        const std::string old = out.Path(std::string(c.output) == "link.mkv" ? "old.mkv" : c.output);
        WriteFile(old, old_bytes);
        if (old != output) {
            ASSERT_EQ(Shell("ln -s old.mkv " + Quote(output)), 0);
        }
        const std::string messages = dir.Path("messages.txt");
        EXPECT_EQ(Shell(Rokina() + " " + c.options + " " + Quote(input) + " " + Quote(output) + " 2> " +
                        Quote(messages)),
                  c.exit_code);
        EXPECT_NE(ReadFile(messages).find(c.message), std::string::npos) << ReadFile(messages);
        EXPECT_EQ(ShellOutput("ls -A " + Quote(out.Path(""))), old == output ? std::string(c.output) + "\n"
                                                                               : "link.mkv\nold.mkv\n");
        if (c.exit_code != 0) {
            EXPECT_TRUE(ReadFile(old) == old_bytes) << "the old file was changed";
        } else {
            EXPECT_EQ(ShellOutput("readlink " + Quote(output)), "old.mkv\n");
            EXPECT_LT(ReadFile(old).size(), old_bytes.size());
            EXPECT_EQ(VideoFrames(output), 50);
            EXPECT_EQ(DecodingErrors(output), "");
        }
    }
}

// Capture files go through a module that rokina loads only for them: a
// rokina without it beside (copied on its own) still repairs Y4M, and says of
// a capture file what it lacks, writing nothing.
TEST(MediaFiles, ARokinaWithoutItsMediaModuleSaysSoAndStillRepairsY4m) {
    ScratchDir dir;
    const std::string input = MakeCapture(dir, kCaptures[0]);
    WriteFile(dir.Path("clip.y4m"), FfmpegClip("testsrc=size=64x48:rate=25", "yuv420p", 2));
    ASSERT_EQ(Shell("mkdir -p " + Quote(dir.Path("alone/bin")) + " && cp " + Quote(ROKINA_BINARY) + " " +
                    Quote(dir.Path("alone/bin/rokina"))),
              0);
    const std::string alone = TreeProgram(dir.Path("alone/bin/rokina"));
    const std::string messages = dir.Path("messages.txt");
    EXPECT_EQ(Shell(alone + " " + Quote(input) + " " + Quote(dir.Path("out.mkv")) + " 2> " + Quote(messages)), 1);
    EXPECT_NE(ReadFile(messages).find("capture files need rokina's media module and FFmpeg's libraries: "),
              std::string::npos)
        << ReadFile(messages);
    EXPECT_NE(ReadFile(messages).find("lib/rokina/rokina-media.so"), std::string::npos) << ReadFile(messages);
    EXPECT_FALSE(FileExists(dir.Path("out.mkv")));
    EXPECT_EQ(Shell(alone + " --quiet " + Quote(dir.Path("clip.y4m")) + " " + Quote(dir.Path("out.y4m"))), 0);
    EXPECT_TRUE(FileExists(dir.Path("out.y4m")));
}

}  // namespace
