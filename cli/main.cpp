// rokina: the command-line host of the filter. Reads a media file, Y4M (or
// raw PixelYC frames), runs every frame through the filter and writes the result.

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "cli/damage_report.h"
#include "cli/damage_timeline.h"
#include "cli/frame_codec.h"
#include "cli/frame_output.h"
#include "cli/memory_limits.h"
#include "cli/frame_pipeline.h"
#include "cli/frame_time.h"
#include "cli/frame_window.h"
#include "cli/options.h"
#include "cli/platform.h"
#include "cli/plugin_loader.h"
#include "cli/progress_meter.h"
#include "cli/run_summary.h"
#include "cli/same_file.h"
#include "cli/stop_signals.h"
#include "cli/stream_buffer.h"
#include "cli/thread_budget.h"
#include "frame_host/filter_host.h"
#include "host/registration.h"
#include "video/byte_source.h"
#include "video/raw_stream.h"
#include "video/y4m_reader.h"
#include "video/y4m_stream.h"
#ifdef ROKINA_MEDIA
#include "cli/media_loader.h"
#endif

namespace {

constexpr int kExitInputOrOutput = 1;
constexpr bool kMotionByDefault = true;
constexpr int kExitOptions = 2;

int Fail(int code, const std::string& message) {
    std::fprintf(stderr, "rokina: %s\n", message.c_str());
    return code;
}

// Frames in a named regular file, when every frame header is a bare "FRAME".
int64_t FramesInFile(const std::string& path, size_t header_bytes, size_t bytes_per_frame) {
    if (path == "-") return -1;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return -1;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size < header_bytes) return -1;
    return static_cast<int64_t>((size - header_bytes) / bytes_per_frame);
}

std::FILE* OpenInput(const std::string& path) {
    std::FILE* file = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (file != nullptr) GiveLargeBuffer(file, StreamRole::kInput);
    return file;
}

// "398 frames written, each complete"
std::string FramesWritten(int64_t frames, const std::string& done) {
    if (frames == 0) return "no frame " + done;
    return frames == 1 ? "1 frame " + done + ", complete"
                       : std::to_string(frames) + " frames " + done + ", each complete";
}

// Whether two of the command line's files are one, through any path or link.
bool SameFile(const std::string& a, const std::string& b) {
    if (a == "-" || b == "-") return false;
    std::error_code error;
    if (std::filesystem::exists(a, error) && std::filesystem::exists(b, error)) {
        return std::filesystem::equivalent(a, b, error);
    }
    return std::filesystem::weakly_canonical(a, error) == std::filesystem::weakly_canonical(b, error);
}

// Why the options do not fit this stream, or nothing.
std::string MismatchWithStream(const Options& options, const Y4mFormat& format) {
    if (options.show_repairs && !options.raw && !format.has_chroma) {
        return "--show-repairs paints the repaired pixels' chroma, and this stream is mono (no chroma to paint)";
    }
    return {};
}

// Whether a named regular file starts as a Y4M stream (or is empty, or too
// short to tell, which the Y4M reader then explains). Anything else there is
// a media file; standard input and other non-files are always Y4M.
bool IsMediaFile(const std::string& path) {
    if (path == "-") return false;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    char first[kY4mSignature.size()] = {};
    const size_t got = std::fread(first, 1, sizeof first, file);
    std::fclose(file);
    return got > 0 && std::string_view(first, got) != kY4mSignature.substr(0, got);
}

// The frames of one run, from whichever kind of input to its output.
struct Streams {
    StreamKind kind = StreamKind::kY4m;
    Y4mFormat format;
    FrameCodec codec;
    int64_t total_frames = -1;
    double total_seconds = -1;
    std::unique_ptr<FrameSource> source;
    std::unique_ptr<FrameOutput> output;     // Y4M and raw: the stream written
    std::unique_ptr<FrameSink> stream_sink;  // and the frames into it
    std::unique_ptr<FrameSink> sink;         // what the pipeline writes to
    std::function<std::vector<std::string>()> take_decoding_errors;  // media: the decoder's, named
    std::string described;                   // media: the streams, for the summary
#ifdef ROKINA_MEDIA
    const MediaFiles* media_files = nullptr;  // media: the module that opened them
#endif
};

#ifdef ROKINA_MEDIA
// Opens a media file; its output is opened later by OpenMediaOutput, once
// every check has passed. Returns an exit code, 0 when opened.
int OpenMediaInput(const Options& options, Streams* streams) {
    if (options.output == "-") {
        return Fail(kExitOptions, "a media file is repaired into a file whose extension names its container "
                                  "(OUTPUT such as repaired.mkv), not into standard output");
    }
    std::FILE* probe = std::fopen(options.input.c_str(), "rb");
    if (probe == nullptr) {
        return Fail(kExitInputOrOutput, "cannot open input " + options.input + ": " + std::strerror(errno));
    }
    const std::string same = OutputIsInput(probe, options.input, options.output);
    std::fclose(probe);
    if (!same.empty()) return Fail(kExitOptions, same);

    std::string load_error;
    streams->media_files = LoadMediaFiles(&load_error);
    if (streams->media_files == nullptr) return Fail(kExitInputOrOutput, options.input + ": " + load_error);
    MediaReadOptions read;
    read.video_stream = options.video_stream;
    read.stop_on_error = options.stop_on_error;
    read.threads = options.threads;
    MediaError error;
    std::unique_ptr<MediaSource> source = streams->media_files->open_source(options.input, read, &error);
    if (!source) return Fail(error.options ? kExitOptions : kExitInputOrOutput, error.message);
    streams->kind = StreamKind::kMedia;
    streams->format = source->Format();
    streams->codec = Y4mCodec(streams->format);
    streams->total_seconds = source->DurationSeconds();
    MediaSource* media = source.get();
    streams->take_decoding_errors = [media] { return media->TakeDecodingErrors(); };
    streams->described = source->Describe();
    streams->source = std::move(source);
    return 0;
}

int OpenMediaOutput(const Options& options, Streams* streams) {
    MediaWriteOptions write;
    if (!options.codec.empty()) write.codec = options.codec;
    write.codec_options = options.codec_options;
    write.pixel_format = options.pixel_format;
    write.drop_streams = options.drop_streams;
    write.threads = options.threads;
    MediaError error;
    auto& source = static_cast<MediaSource&>(*streams->source);
    std::unique_ptr<MediaSink> sink = streams->media_files->open_sink(options.output, source, write, &error);
    if (!sink) return Fail(error.options ? kExitOptions : kExitInputOrOutput, error.message);
    streams->described += " -> " + sink->Describe();
    streams->sink = std::move(sink);
    return 0;
}
#endif

// Opens a Y4M stream or raw frames and reads the Y4M header. Returns an exit code, 0 when opened.
int OpenStreamInput(const Options& options, Streams* streams) {
    if (options.media_option_given) {
        return Fail(kExitOptions, "--video-stream, --codec, --codec-option, --pixel-format, --drop-stream and "
                                  "--stop-on-error are for media files, and the input is " +
                                      std::string(options.raw ? "raw frames" : "a Y4M stream"));
    }
    std::FILE* in = OpenInput(options.input);
    if (in == nullptr) {
        return Fail(kExitInputOrOutput, "cannot open input " + options.input + ": " + std::strerror(errno));
    }
    const std::string input_name = options.input == "-" ? "standard input" : options.input;
    if (const std::string same = OutputIsInput(in, options.input, options.output); !same.empty()) {
        return Fail(kExitOptions, same);
    }
    ByteSource input = FileSource(in);
    if (options.raw) {
        streams->kind = StreamKind::kRaw;
        streams->codec = RawCodec(options.raw_width, options.raw_height);
        streams->total_frames = FramesInFile(options.input, 0, streams->codec.frame_bytes);
        streams->source = std::make_unique<RawSource>(std::move(input), streams->codec.frame_bytes);
        return 0;
    }
    const std::string error = ReadY4mHeader(input, &streams->format);
    if (!error.empty()) return Fail(kExitInputOrOutput, input_name + ": " + error);
    streams->codec = Y4mCodec(streams->format);
    streams->total_frames = FramesInFile(options.input, streams->format.header_line.size() + 1,
                                         kY4mFrameTag.size() + 1 + streams->codec.frame_bytes);
    streams->source = std::make_unique<Y4mSource>(std::move(input), streams->format);
    return 0;
}

int OpenStreamOutput(const Options& options, Streams* streams) {
    streams->output = FrameOutput::Open(options.output);
    if (!streams->output) {
        return Fail(kExitInputOrOutput, "cannot open output " + options.output + ": " + std::strerror(errno));
    }
    std::FILE* const out = streams->output->File();
    if (options.raw) {
        streams->stream_sink = std::make_unique<RawSink>(out, streams->codec.frame_bytes);
    } else {
        auto y4m_sink = std::make_unique<Y4mSink>(out, streams->format);
        std::string error = y4m_sink->WriteHeader();
        if (error.empty() && !streams->output->Completed(false)) error = OutputError();
        if (!error.empty()) {
            streams->output->Close(true);
            return Fail(kExitInputOrOutput, error);
        }
        streams->stream_sink = std::move(y4m_sink);
    }
    streams->sink = std::make_unique<CompleteFrameSink>(*streams->stream_sink, *streams->output);
    return 0;
}

int Run(const Options& options, const StopSignals& signals) {
    const auto start = std::chrono::steady_clock::now();
    FilterTable* table = GetFilterTable();  // the filter linked into this program
    if (!options.plugin.empty()) {
        std::string error;
        table = LoadPluginTable(options.plugin, &error);
        if (table == nullptr) return Fail(kExitInputOrOutput, error);
    }
    FilterHost host;  // the record points into it until the last frame is filtered
    if (!ConnectFilter(table, options.track, options.check, &host)) {
        return Fail(kExitInputOrOutput, "the filter record has no frame callback");
    }

    // Until the output is opened there is nothing to keep: a stop (perhaps
    // while the header is awaited from an idle pipe) ends rokina at once.
    std::optional<std::stop_callback<std::function<void()>>> stop_before_output;
    stop_before_output.emplace(signals.Token(), std::function<void()>([&signals] {
                                   std::fprintf(stderr, "rokina: stopped by %s before any output: nothing written\n",
                                                signals.Name().c_str());
                                   std::fflush(stderr);
                                   std::_Exit(signals.ExitStatus());
                               }));

    Streams streams;
    const bool media = !options.raw && IsMediaFile(options.input);
#ifdef ROKINA_MEDIA
    if (const int code = media ? OpenMediaInput(options, &streams) : OpenStreamInput(options, &streams)) return code;
#else
    (void)media;  // a media file reaches the Y4M reader, whose message names what it found
    if (const int code = OpenStreamInput(options, &streams)) return code;
#endif
    const Y4mFormat& format = streams.format;
    const FrameCodec& codec = streams.codec;

    // Raw frames stay the filter's exact result on the pictures given, unless asked.
    const bool motion = options.motion < 0 ? !options.raw && kMotionByDefault : options.motion == 1;
    const FieldPlan plan = PlanFields(options.fields, streams.kind, format.interlace,
                                      CheckIsOn(options.check[kCheckShowCombMap]),
                                      CheckIsOn(options.check[kCheckInterlace]));
    if (const std::string mismatch = MismatchWithStream(options, format); !mismatch.empty()) {
        return Fail(kExitOptions, mismatch);
    }
    // Frames that go some whole and some by field: a neighbour's 4:2:0
    // picture may have the other kind of chroma rows than a frame call's.
    const bool mixed_chroma_rows = !options.raw && format.has_chroma && FieldChromaDiffers(format.chroma_shift_y) &&
                                   (plan.kind == FieldPlan::Kind::kEachFrame || plan.kind == FieldPlan::Kind::kFromPicture);

    const ThreadChoice threads = ChooseThreads(
        options.threads, options.threads_given, UsableMemory(),
        [&](int count) { return WindowFor(codec, count, motion, mixed_chroma_rows).Bytes(); },
        std::to_string(codec.width) + "x" + std::to_string(codec.height) + " frames", options.ignore_memory_limit);
    if (!threads.error.empty()) return Fail(kExitOptions, threads.error);
    if (!threads.notice.empty() && !options.quiet) std::fprintf(stderr, "rokina: %s\n", threads.notice.c_str());

    ReportWriter report;
    if (!options.report.empty()) {
        for (const std::string* file : {&options.input, &options.output}) {
            if (SameFile(options.report, *file)) {
                return Fail(kExitOptions, "--report " + options.report + " is the " +
                                              (file == &options.input ? "input" : "output") +
                                              ": name a file of its own for the report");
            }
        }
        if (const std::string error = report.Open(options.report); !error.empty()) {
            return Fail(kExitInputOrOutput, error);
        }
    }

    // From here on a stop keeps what was written, ending it after a complete frame.
    stop_before_output.reset();
#ifdef ROKINA_MEDIA
    if (const int code = media ? OpenMediaOutput(options, &streams) : OpenStreamOutput(options, &streams)) return code;
#else
    if (const int code = OpenStreamOutput(options, &streams)) return code;
#endif

    std::optional<ProgressMeter> meter;
    if (!options.quiet && IsTerminal(stderr)) meter.emplace(stderr, streams.total_frames, streams.total_seconds);
    FrameChoices choices;
    // Raw output is the filter's own; Y4M keeps what the filter only lifted to black, unless asked.
    choices.keep_footroom = !options.raw && !options.lift_below_black;
    choices.lifts_are_repairs = options.lift_below_black;
    choices.paint_repairs = options.show_repairs;
    choices.motion = motion;
    if (!options.raw && format.has_chroma) {
        choices.chroma_shift_x = format.chroma_shift_x;
        choices.chroma_shift_y = format.chroma_shift_y;
    }
    const FrameChooser choose = [&](const FrameTags& tags) { return RequestFor(plan, tags.interlace); };
    const int64_t frame_pixels = int64_t{codec.width} * codec.height;
    const FrameRate rate = options.raw ? FrameRate{} : FrameRate{format.rate_numerator, format.rate_denominator};
    DamageTimeline timeline;
    std::deque<ReportLine> unreported;  // the lines of frames that may not be in the file yet
    int64_t decoding_errors = 0;
    const auto report_decoding_errors = [&] {
        if (!streams.take_decoding_errors) return;
        for (const std::string& message : streams.take_decoding_errors()) {
            ++decoding_errors;
            if (meter) meter->Interrupt();
            std::fprintf(stderr, "rokina: %s\n", message.c_str());
        }
    };
    const PipelineResult result = RunPipeline(
        host, codec, *streams.source, *streams.sink, threads.threads, choices, choose,
        [&](const WrittenFrame& frame) {
            report_decoding_errors();
            ReportLine line{frame.frame, FrameTime(frame.frame, frame.tags.seconds, rate), frame.repaired,
                            100.0 * static_cast<double>(frame.repaired.samples) / static_cast<double>(frame_pixels),
                            frame.fields.by_field, std::string(FieldReasonName(frame.fields.reason))};
            timeline.Add(line.frame, line.seconds, line.repaired.samples, line.repaired_percent);
            // A frame's line follows the frame into the file, so that the
            // report never names a frame that a crash then loses (a media
            // file's frames are in its muxer's hands).
            if (!options.report.empty()) {
                unreported.push_back(std::move(line));
                report.WriteBefore(streams.output ? streams.output->FramesOut() : frame.frame + 1, &unreported);
            }
            if (meter) meter->Update(frame.frame + 1, frame.tags.seconds);
        },
        signals.Token());
    // However the run ended, the output gets what ends it (a media file its index and trailer).
    std::string error = result.error;
    if (std::string finished = streams.sink->Finish(); !finished.empty() && error.empty()) error = std::move(finished);
    report_decoding_errors();
    int64_t frames_kept = result.frames_written;
    if (streams.output) {
        const FrameOutput::Closed closed = streams.output->Close(!error.empty());
        if (error.empty()) error = closed.error;
        // Frames handed to a file that then could not take them all are not in it.
        if (closed.frames_kept >= 0) {
            frames_kept = closed.frames_kept;
            error += "; the output was cut back to the end of its last complete frame (" +
                     (options.raw ? std::string() : "the header and ") + FramesWritten(frames_kept, "kept") + ")";
        }
    }
    // The lines of the frames the output holds once it is closed.
    report.WriteBefore(frames_kept, &unreported);
    if (error.empty() && decoding_errors > 0) {
        error = std::to_string(decoding_errors) + (decoding_errors == 1 ? " decoding error" : " decoding errors") +
                " in the input (named above); every frame the decoder gave was written";
    }
    if (meter) meter->Finish(result.frames_written);
    if (!options.quiet) {
        RunFacts facts;
        facts.frames = result.frames_written;
        facts.frames_as_fields = result.frames_as_fields;
        facts.frames_judged = result.frames_judged;
        facts.frames_judged_combed = result.frames_judged_combed;
        facts.repaired = result.repaired;
        facts.frame_pixels = frame_pixels;
        facts.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        facts.decoding_errors = decoding_errors;
        facts.streams = streams.described;
        std::fprintf(stderr, "rokina: %s\n", RunSummary(facts, plan).c_str());
        if (const std::string damage = MostDamage(timeline); !damage.empty()) {
            std::fprintf(stderr, "rokina: %s\n", damage.c_str());
        }
    }
    if (const std::string report_error = report.Close(); !report_error.empty()) {
        error += (error.empty() ? "" : "; ") + report_error;
    }

    int code = error.empty() ? 0 : Fail(kExitInputOrOutput, error);
    if (result.stopped) {
        std::fprintf(stderr, "rokina: stopped by %s: %s\n", signals.Name().c_str(),
                     FramesWritten(frames_kept, "written").c_str());
        if (code == 0) code = signals.ExitStatus();
    }
    if (result.reader_running) {
        // The input reader is stuck in a read of an idle pipe; end without waiting for it.
        std::fflush(stderr);
        std::_Exit(code);
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    PrepareStandardStreams();
    const StopSignals signals;  // before any other thread starts
    Options options;
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    const std::string error = ParseOptions(std::span<const char* const>(argv + 1, static_cast<size_t>(argc - 1)),
                                           std::clamp(cores, 1, kMaxThreads), &options);
    if (!error.empty()) return Fail(kExitOptions, error);
    switch (options.action) {
        case Options::Action::kHelp:
            std::fputs(HelpText().c_str(), stdout);
            return 0;
        case Options::Action::kVersion:
            std::printf("rokina %s\n", ROKINA_VERSION);
            return 0;
        case Options::Action::kFilter:
            break;
    }
    try {
        return Run(options, signals);
    } catch (const std::bad_alloc&) {
        return Fail(kExitInputOrOutput, "out of memory");
    }
}
