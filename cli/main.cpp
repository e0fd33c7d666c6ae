// rokina: the command-line host of the filter. Reads Y4M (or raw PixelYC
// frames), runs every frame through the filter and writes the result.

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "cli/frame_codec.h"
#include "cli/frame_pipeline.h"
#include "cli/frame_window.h"
#include "cli/options.h"
#include "cli/platform.h"
#include "cli/plugin_loader.h"
#include "cli/progress_meter.h"
#include "cli/run_summary.h"
#include "cli/thread_budget.h"
#include "frame_host/filter_host.h"
#include "host/registration.h"
#include "video/byte_source.h"
#include "video/raw_stream.h"
#include "video/y4m_reader.h"
#include "video/y4m_stream.h"

namespace {

constexpr int kExitInputOrOutput = 1;
constexpr bool kMotionByDefault = true;
constexpr int kExitOptions = 2;
constexpr size_t kStreamBuffer = size_t{1} << 20;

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

std::FILE* Open(const std::string& path, const char* mode, std::FILE* standard) {
    std::FILE* file = path == "-" ? standard : std::fopen(path.c_str(), mode);
    if (file != nullptr) std::setvbuf(file, nullptr, _IOFBF, kStreamBuffer);
    return file;
}

// Why the options do not fit this stream, or nothing.
std::string MismatchWithStream(const Options& options, const Y4mFormat& format, const FieldPlan& plan) {
    if (CheckIsOn(options.check[kCheckShowCombMap]) && plan.kind != FieldPlan::Kind::kWhole) {
        return std::string("--show-comb-map and --fields auto do not go together on this stream: the header says ") +
               InterlaceName(format.interlace) +
               ", so its frames are filtered by field, and the comb map judges whole frames (use --fields off)";
    }
    if (options.show_repairs && !options.raw && !format.has_chroma) {
        return "--show-repairs paints the repaired pixels' chroma, and this stream is mono (no chroma to paint)";
    }
    return {};
}

int Run(const Options& options) {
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

    std::FILE* in = Open(options.input, "rb", stdin);
    if (in == nullptr) {
        return Fail(kExitInputOrOutput, "cannot open input " + options.input + ": " + std::strerror(errno));
    }
    const ByteSource input = FileSource(in);
    const std::string input_name = options.input == "-" ? "standard input" : options.input;

    Y4mFormat format;
    FrameCodec codec;
    int64_t total_frames = -1;
    if (options.raw) {
        codec = RawCodec(options.raw_width, options.raw_height);
        total_frames = FramesInFile(options.input, 0, codec.frame_bytes);
    } else {
        const std::string error = ReadY4mHeader(input, &format);
        if (!error.empty()) return Fail(kExitInputOrOutput, input_name + ": " + error);
        codec = Y4mCodec(format);
        total_frames = FramesInFile(options.input, format.header_line.size() + 1,
                                    kY4mFrameTag.size() + 1 + codec.frame_bytes);
    }

    // Raw frames stay the filter's exact result on the pictures given, unless asked.
    const bool motion = options.motion < 0 ? !options.raw && kMotionByDefault : options.motion == 1;
    const FieldPlan plan = PlanFields(options.fields, options.raw, format.interlace);
    if (const std::string mismatch = MismatchWithStream(options, format, plan); !mismatch.empty()) {
        return Fail(kExitOptions, mismatch);
    }

    const ThreadChoice threads = ChooseThreads(
        options.threads, options.threads_given, UsableMemoryBytes(),
        [&](int count) { return WindowFor(codec, count, motion).Bytes(); },
        std::to_string(codec.width) + "x" + std::to_string(codec.height) + " frames");
    if (!threads.error.empty()) return Fail(kExitOptions, threads.error);
    if (!threads.notice.empty() && !options.quiet) std::fprintf(stderr, "rokina: %s\n", threads.notice.c_str());

    std::FILE* out = Open(options.output, "wb", stdout);
    if (out == nullptr) {
        return Fail(kExitInputOrOutput, "cannot open output " + options.output + ": " + std::strerror(errno));
    }
    std::unique_ptr<FrameSource> source;
    std::unique_ptr<FrameSink> sink;
    if (options.raw) {
        source = std::make_unique<RawSource>(input, codec.frame_bytes);
        sink = std::make_unique<RawSink>(out, codec.frame_bytes);
    } else {
        source = std::make_unique<Y4mSource>(input, format);
        auto y4m_sink = std::make_unique<Y4mSink>(out, format);
        if (const std::string error = y4m_sink->WriteHeader(); !error.empty()) return Fail(kExitInputOrOutput, error);
        sink = std::move(y4m_sink);
    }

    std::optional<ProgressMeter> meter;
    if (!options.quiet && IsTerminal(stderr)) meter.emplace(stderr, total_frames);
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
    const FrameChooser choose = [&](const FrameTags& tags) {
        FrameChoices frame = choices;
        frame.fields = FilterAsFields(plan, tags.interlace);
        return frame;
    };
    const PipelineResult result =
        RunPipeline(host, codec, *source, *sink, threads.threads, choose, [&](int64_t done, const FrameTags&) {
            if (meter) meter->Update(done);
        });
    if (meter) meter->Finish(result.frames_written);
    if (!options.quiet) {
        RunFacts facts;
        facts.frames = result.frames_written;
        facts.frames_as_fields = result.frames_as_fields;
        facts.repaired = result.repaired;
        facts.frame_pixels = int64_t{codec.width} * codec.height;
        facts.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::fprintf(stderr, "rokina: %s\n", RunSummary(facts, plan).c_str());
    }

    std::string error = result.error;
    if (std::string finished = sink->Finish(); !finished.empty() && error.empty()) error = std::move(finished);
    if (out != stdout) std::fclose(out);
    const int code = error.empty() ? 0 : Fail(kExitInputOrOutput, error);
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
    return Run(options);
}
