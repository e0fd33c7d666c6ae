// editor_host: a plug-in file (rokina.auf, rokina_plus.auf, or the native
// shared objects) run on a Y4M or raw clip the way the host editor runs it:
// the clip held whole, the frames in the editor's layout, the frame callback
// called once for every frame in the order asked, neighbours served by the
// editor's frame service. Writes the result as a clip of the input's format
// (each frame at its own place, whatever the order), and on standard error
// the time the frame calls took.
//
//   editor_host [options] PLUGIN INPUT OUTPUT
//     --track I=V, --check I=V   track bar or check box I (from 0) set to V; the rest at the record's defaults
//     --order in|random|reverse  the order the frames are asked for (default in); random with --seed N
//     --margin N                 pixels the editor's images have beyond the frame, right and below (default 16)
//     --saving                   is_saving answers 1, as while the editor saves
//     --raw WxH                  raw PixelYC frames instead of Y4M

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "cli/frame_codec.h"
#include "cli/platform.h"
#include "cli/plugin_loader.h"
#include "editor_host/editor_clip.h"
#include "video/raw_stream.h"
#include "video/y4m_reader.h"
#include "video/y4m_stream.h"

namespace {

// Returns the exit status, so that main can report and leave in one statement.
int Fail(const std::string& message) {
    std::fprintf(stderr, "editor_host: %s\n", message.c_str());
    return 2;
}

// One --track or --check; the index is checked against the plug-in's counts only in main, once its
// table is loaded.
struct Setting {
    bool track;
    int32_t index;
    int32_t value;
};

// The defaults hold for options not given; a raw_width of 0 means that the input is Y4M.
struct Options {
    std::vector<Setting> settings;
    std::string order = "in";
    uint32_t seed = 1;
    int32_t margin = 16;
    int saving = 0;
    int32_t raw_width = 0;
    int32_t raw_height = 0;
    std::vector<std::string> files;
};

bool ParseSetting(const char* text, bool track, std::vector<Setting>* settings) {
    int index = 0;
    int value = 0;
    char end = 0;
    // The extra %c catches trailing text: "3=5" converts two items and passes, "3=5x" converts
    // three and "3=" one, and both are refused.
    if (std::sscanf(text, "%d=%d%c", &index, &value, &end) != 2 || index < 0) return false;
    settings->push_back({track, index, value});
    return true;
}

// Returns an empty string on success, otherwise the message for Fail. An option that lacks its
// value, such as a final --track, matches no branch above the "--" test and is reported as
// unknown.
std::string Parse(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        if ((arg == "--track" || arg == "--check") && has_value) {
            if (!ParseSetting(argv[++i], arg == "--track", &options->settings)) return arg + " takes I=V";
        } else if (arg == "--order" && has_value) {
            options->order = argv[++i];
            if (options->order != "in" && options->order != "random" && options->order != "reverse") {
                return "--order takes in, random or reverse";
            }
        } else if (arg == "--seed" && has_value) {
            options->seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (arg == "--margin" && has_value) {
            options->margin = std::atoi(argv[++i]);
            if (options->margin < 0 || options->margin > 4096) return "--margin takes 0 to 4096";
        } else if (arg == "--saving") {
            options->saving = 1;
        } else if (arg == "--raw" && has_value) {
            char end = 0;
            if (std::sscanf(argv[++i], "%dx%d%c", &options->raw_width, &options->raw_height, &end) != 2 ||
                options->raw_width <= 0 || options->raw_height <= 0) {
                return "--raw takes WxH";
            }
        } else if (arg.starts_with("--")) {
            return "unknown option " + arg;
        } else {
            options->files.push_back(arg);
        }
    }
    if (options->files.size() != 3) return "usage: editor_host [options] PLUGIN INPUT OUTPUT";
    return {};
}

// Returns each frame number from 0 to frames - 1 once, so every place in the output gets written
// whatever the order. The random order depends only on the seed and the frame count within one
// build.
std::vector<int32_t> FrameOrder(const Options& options, int32_t frames) {
    std::vector<int32_t> order(static_cast<size_t>(frames));
    std::iota(order.begin(), order.end(), 0);
    if (options.order == "reverse") std::reverse(order.begin(), order.end());
    if (options.order == "random") std::shuffle(order.begin(), order.end(), std::mt19937(options.seed));
    return order;
}

}  // namespace

// Checks the plug-in, the input and the settings before it opens the output, so an error in any of
// them leaves an existing output file untouched. After that each frame is copied, filtered,
// converted back and written at its own offset.
int main(int argc, char** argv) {
    PrepareStandardStreams();
    Options options;
    if (const std::string error = Parse(argc, argv, &options); !error.empty()) return Fail(error);
    const std::string& plugin = options.files[0];
    std::string error;
    FilterTable* table = LoadPluginTable(plugin, &error);
    if (table == nullptr) return Fail(error);

    std::FILE* in = std::fopen(options.files[1].c_str(), "rb");
    if (in == nullptr) return Fail("cannot open " + options.files[1]);
    const ByteSource input = FileSource(in);
    Y4mFormat format;
    const bool raw = options.raw_width > 0;
    if (!raw) {
        // The format must be read first: both the codec and the frame source are built from it,
        // and the source goes on reading where the header ended.
        if (error = ReadY4mHeader(input, &format); !error.empty()) return Fail(options.files[1] + ": " + error);
    }
    EditorClip clip(raw ? RawCodec(options.raw_width, options.raw_height) : Y4mCodec(format), options.margin);
    std::unique_ptr<FrameSource> source;
    if (raw) {
        source = std::make_unique<RawSource>(input, clip.codec().frame_bytes);
    } else {
        source = std::make_unique<Y4mSource>(input, format);
    }
    if (error = clip.Read(*source); !error.empty()) return Fail(options.files[1] + ": " + error);
    std::fclose(in);
    // The rest relies on at least one frame: Picture clamps to the last one, and the mean and
    // median at the end need a sample.
    if (clip.frame_count() == 0) return Fail(options.files[1] + " holds no frame");

    // Starts from the plug-in's initial values, so settings not named on the command line keep
    // them; when a setting is given twice, the later one wins.
    std::vector<int32_t> track(table->track_initial, table->track_initial + table->track_count);
    std::vector<int32_t> check(table->check_initial, table->check_initial + table->check_count);
    for (const Setting& s : options.settings) {
        std::vector<int32_t>& values = s.track ? track : check;
        if (static_cast<size_t>(s.index) >= values.size()) {
            return Fail(std::string("the plug-in has no ") + (s.track ? "track bar " : "check box ") +
                        std::to_string(s.index));
        }
        values[static_cast<size_t>(s.index)] = s.value;
    }
    HostServices services = EditorServices();
    // The table points into these vectors and at `services` from here on, so they must outlive the
    // last frame call and must not be resized.
    table->track = track.data();
    table->check = check.data();
    table->host_services = &services;
    // The callback is optional, and runs only after the values and services are in place for it to
    // read.
    if (table->update_callback != nullptr) table->update_callback(table);

    std::FILE* out = std::fopen(options.files[2].c_str(), "wb");
    if (out == nullptr) return Fail("cannot open " + options.files[2]);
    std::unique_ptr<FrameSink> sink;
    if (raw) {
        sink = std::make_unique<RawSink>(out, clip.codec().frame_bytes);
    } else {
        auto y4m = std::make_unique<Y4mSink>(out, format);
        // The header goes out before the position is taken below, so that the first frame's offset
        // lies behind it.
        if (!y4m->WriteHeader().empty()) return Fail("cannot write " + options.files[2]);
        sink = std::move(y4m);
    }
    // Where each frame goes in the output: the input's layout.
    std::vector<long> offsets(static_cast<size_t>(clip.frame_count()));
    long offset = std::ftell(out);
    for (int32_t f = 0; f < clip.frame_count(); ++f) {
        offsets[static_cast<size_t>(f)] = offset;
        // A Y4M frame has a header line before its samples: the tag, the parameters and one byte
        // to end the line. With a five-byte tag and no parameters that is 6 bytes; raw frames have
        // none.
        const size_t frame_header = raw ? 0 : kY4mFrameTag.size() + clip.tags(f).parameters.size() + 1;
        offset += static_cast<long>(frame_header + clip.codec().frame_bytes);
    }

    EditorSession session{&clip, options.saving};
    const size_t image_pixels = clip.image_pixels();
    const size_t pixels = static_cast<size_t>(clip.width()) * static_cast<size_t>(clip.height());
    // `edit` and `temp` have the editor's layout with its margin, while `original` and `filtered`
    // are packed at the frame's width, as the codec's store takes them.
    std::vector<PixelYC> edit(image_pixels), temp(image_pixels), original(pixels), filtered(pixels);
    std::vector<uint8_t> result;
    std::vector<double> call_ms;
    for (const int32_t f : FrameOrder(options, clip.frame_count())) {
        // The editor has the frame and its neighbours at hand before it calls the filter.
        for (const int32_t near : {f - 1, f + 1, f}) clip.Picture(near);
        // The filter works on a copy, because the kept picture must stay unfiltered for when f is
        // served as a neighbour.
        std::copy_n(clip.Picture(f), image_pixels, edit.data());
        // Refilled for every frame, so that no call sees what the previous one left there.
        std::fill(temp.begin(), temp.end(), PixelYC{1234, -321, 321});
        FrameProcInfo info{};
        info.edit_image = edit.data();
        info.temp_image = temp.data();
        info.width = clip.width();
        info.height = clip.height();
        info.max_width = clip.max_width();
        info.max_height = clip.max_height();
        info.frame = f;
        info.frame_count = clip.frame_count();
        info.edit_handle = &session;
        // Only the callback is timed. The neighbours were converted beforehand, but a frame
        // further away that the filter asks for is converted within the measured time.
        const auto start = std::chrono::steady_clock::now();
        const int called = table->frame_callback(table, &info);
        call_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (called != 1) return Fail("the filter returned " + std::to_string(called) + " at frame " + std::to_string(f));

        // Asked for again, because the filter's own requests may have pushed f out of the kept
        // pictures; it is then converted anew.
        const PixelYC* picture = clip.Picture(f);
        for (int32_t r = 0; r < clip.height(); ++r) {
            const size_t from = static_cast<size_t>(r) * static_cast<size_t>(clip.max_width());
            const size_t to = static_cast<size_t>(r) * static_cast<size_t>(clip.width());
            std::copy_n(picture + from, clip.width(), original.data() + to);
            // Reads through info.edit_image rather than `edit`, so the result is still found if
            // the callback exchanged the two image pointers.
            std::copy_n(info.edit_image + from, clip.width(), filtered.data() + to);
        }
        // Starting from the input's own bytes, whatever store leaves alone keeps its input value.
        result = clip.samples(f);
        // Converts in bands of 16 rows, the last one shorter where needed: a height of 1080 ends
        // with rows 1072 to 1079.
        for (int32_t row = 0; row < clip.height(); row += 16) {
            clip.codec().store(original.data(), filtered.data(), result.data(), row, std::min(clip.height(), row + 16),
                               ChromaRows::kFrame, nullptr);
        }
        // Seeks before every write, since the frames may come in any order; in reverse the last
        // frame is written first, beyond the end of the file so far.
        if (std::fseek(out, offsets[static_cast<size_t>(f)], SEEK_SET) != 0 ||
            !sink->Write(clip.tags(f), result.data()).empty()) {
            return Fail("cannot write " + options.files[2]);
        }
    }
    // The close is checked too, because buffered bytes may fail to reach the file only then.
    if (!sink->Finish().empty() || std::fclose(out) != 0) return Fail("cannot write " + options.files[2]);

    const double total = std::accumulate(call_ms.begin(), call_ms.end(), 0.0);
    std::vector<double> sorted = call_ms;
    std::sort(sorted.begin(), sorted.end());
    // With an even number of frames the median is the upper of the two middle times: of 4, the one
    // at index 2.
    std::fprintf(stderr, "editor_host: %d frames, frame calls %.1f ms in all, %.3f ms a frame (median %.3f ms)\n",
                 clip.frame_count(), total, total / static_cast<double>(call_ms.size()), sorted[sorted.size() / 2]);
    return 0;
}
