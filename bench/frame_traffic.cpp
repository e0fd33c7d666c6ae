// The bytes that rokina's stages move through memory for one 1080p 4:2:0
// 8-bit frame, beside the frames per second of each stage and of the whole
// frame path, as rokina runs it: the Y4M samples converted to the filter's
// pictures, the luma pyramids, the frame call with its neighbour frames
// (moved by block motion and read through the block shifts, or moved into
// copies as a plug-in's filter needs, or as they are), and the result
// settled and stored back into the samples.
//
// The bytes are counted from the sizes of the buffers each stage reads and
// writes and from how many times it sweeps them (what stays in the cache
// between two sweeps of one band of rows counts once); see StageBytes. Reads
// of a few pixels (the neighbour pixels the filter compares, the rows the
// clamp writes back) are left out.
//
//   build/bench/rokina_traffic_bench                      full run
//   build/bench/rokina_traffic_bench --benchmark_min_time=0   every case once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "bench/synthetic_clip.h"
#include "cli/frame_codec.h"
#include "engine/engine.h"
#include "frame_host/field_judgement.h"
#include "frame_host/filter_host.h"
#include "frame_host/repair_frame.h"
#include "host/registration.h"
#include "motion/picture_luma.h"
#include "video/y4m_format.h"

namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

// The frame path a case runs.
enum class Path { kShifts, kCopies, kMotionOff, kTwoPasses };

extern "C" int PluginFilter(FilterTable* table, FrameProcInfo* info) { return FilterProc(table, info); }

// Three frames of the synthetic clip as Y4M samples and as rokina's pictures,
// with what a frame call needs around them.
class Frames {
public:
    Frames() : clip_(MakeSyntheticClip(kWidth, kHeight, ClipLook{})) {
        Y4mFormat format;
        ParseY4mHeader("YUV4MPEG2 W1920 H1080 F25:1 Ip A1:1 C420jpeg", &format);
        codec_ = Y4mCodec(format);
        const size_t pixels = Pixels();
        for (int i = 0; i < 3; ++i) {
            samples_[i].resize(codec_.frame_bytes, 128);
            for (size_t p = 0; p < pixels; ++p) {
                samples_[i][p] = static_cast<uint8_t>(std::clamp(clip_.frames[i][p].y / 16 + 16, 0, 255));
            }
            pictures_[i].resize(pixels);
            codec_.to_picture(samples_[i].data(), pictures_[i].data(), nullptr, ChromaRows::kFrame, {});
            BuildPictureLuma(pictures_[i].data(), kWidth, kHeight, false, MotionSettings{}, &luma_[i]);
        }
        edit_.resize(pixels);
        temp_.resize(pixels);
        work_samples_ = samples_[1];
        int32_t track[kTrackCount];
        int32_t check[kCheckCount];
        for (int i = 0; i < kTrackCount; ++i) track[i] = kTrackSettings[i].initial;
        for (int i = 0; i < kCheckCount; ++i) check[i] = kCheckSettings[i].initial;
        ConnectFilter(GetFilterTable(), track, check, &linked_);
        plugin_table_ = *GetFilterTable();
        plugin_table_.frame_callback = PluginFilter;
        ConnectFilter(&plugin_table_, track, check, &plugin_);
        track[kTrackPasses] = 2;
        ConnectFilter(GetFilterTable(), track, check, &two_passes_);
    }

    size_t Pixels() const { return static_cast<size_t>(kWidth) * kHeight; }
    const FrameCodec& Codec() const { return codec_; }

    // As rokina converts a frame: into its picture alone, which the frame
    // call reads as it is.
    void Convert() { codec_.to_picture(samples_[1].data(), pictures_[1].data(), nullptr, ChromaRows::kFrame, {}); }

    // The conversion of an Ip frame whose picture decides its field mode,
    // with the comb judgement band by band as rokina takes it, or in a sweep
    // of the whole picture after it.
    FieldDecision ConvertAndJudge(bool by_bands) {
        FieldDecision decision;
        if (!by_bands) {
            codec_.to_picture(samples_[1].data(), pictures_[1].data(), nullptr, ChromaRows::kFrame, {});
            return JudgePicture(linked_, pictures_[1].data(), kWidth, kHeight);
        }
        return ConvertAndDecide(linked_, {FieldRule::kFromPicture, FieldReason::kPicture}, 1, kWidth, kHeight,
                                pictures_[1].data(), nullptr, [&](ChromaRows rows, const ConvertedRows& converted) {
                                    codec_.to_picture(samples_[1].data(), pictures_[1].data(), nullptr, rows,
                                                      converted);
                                });
    }

    // As rokina builds them: from the frame's luma samples.
    void BuildLuma() {
        BuildPictureLuma(codec_.luma_source(work_samples_.data()), kWidth, kHeight, false, MotionSettings{},
                         &luma_[1]);
    }

    // The middle frame as a worker of rokina takes it: its samples as read,
    // converted, its pyramids built (with motion), the frame call, and the
    // result settled and stored back into the samples band by band.
    void Repair(Path path) {
        std::copy(samples_[1].begin(), samples_[1].end(), work_samples_.begin());
        const FilterHost& host = path == Path::kCopies ? plugin_ : path == Path::kTwoPasses ? two_passes_ : linked_;
        // An Ip frame: its picture judged as the conversion writes it.
        const FieldDecision decision = ConvertAndDecide(
            host, {FieldRule::kFromPicture, FieldReason::kPicture}, 1, kWidth, kHeight, pictures_[1].data(), nullptr,
            [&](ChromaRows rows, const ConvertedRows& converted) {
                codec_.to_picture(work_samples_.data(), pictures_[1].data(), nullptr, rows, converted);
            });
        FramePictures pictures{pictures_[0].data(), pictures_[1].data(), pictures_[2].data(), kWidth, kHeight, 1, 3};
        FrameChoices choices;
        choices.fields = decision.by_field;
        choices.judged_not_combed = JudgedNotCombed(decision);
        choices.motion = path != Path::kMotionOff;
        choices.changed_chunks_read = true;  // as rokina's store
        if (choices.motion) {
            BuildLuma();
            for (int i = 0; i < 3; ++i) pictures.luma[i] = &luma_[i];
        }
        uint8_t* samples = work_samples_.data();
        const PixelYC* original = pictures_[1].data();
        const FrameResult result = RepairFrame(host, pictures, choices, edit_.data(), temp_.data(),
                    &scratch_, [&](int32_t row_begin, int32_t row_end, const PixelYC* picture,
                                   const ChangedChunks* changed) {
                        if (changed == nullptr) return;
                        codec_.store(original, picture, samples, row_begin, row_end, ChromaRows::kFrame, changed);
                    });
        settled_pixels_[static_cast<int>(path)] = result.settled_pixels;
    }

    // Pixels the last repair of `path` compared to settle and store its result.
    double SettledPixels(Path path) const { return static_cast<double>(settled_pixels_[static_cast<int>(path)]); }
    // The change map's flags: one byte a 16-pixel chunk, cleared and read.
    double ChangeMapBytes() const { return 2.0 * kHeight * ((kWidth + 15) / 16); }

    // Bytes of one picture of the filter, of one frame's samples, and of
    // one luma pyramid's planes.
    double PictureBytes() const { return static_cast<double>(Pixels() * sizeof(PixelYC)); }
    double SampleBytes() const { return static_cast<double>(codec_.frame_bytes); }
    double LumaSampleBytes() const { return static_cast<double>(Pixels()); }  // 8 bits
    double PyramidBytes() const {
        double bytes = 0;
        for (const LumaPlane& plane : luma_[1].whole.levels) bytes += static_cast<double>(plane.samples.size());
        return bytes;
    }

private:
    SyntheticClip clip_;
    FrameCodec codec_;
    std::vector<uint8_t> samples_[3];
    std::vector<PixelYC> pictures_[3];
    PictureLuma luma_[3];
    std::vector<PixelYC> edit_;
    std::vector<PixelYC> temp_;
    std::vector<uint8_t> work_samples_;
    NeighbourScratch scratch_;
    int64_t settled_pixels_[4] = {};
    FilterHost linked_;
    FilterTable plugin_table_{};
    FilterHost plugin_;
    FilterHost two_passes_;
};

Frames& SharedFrames() {
    static Frames frames;
    return frames;
}

// Bytes one stage moves per frame, from its buffers and sweeps.
struct StageBytes {
    const char* stage;
    double bytes;
};

std::vector<StageBytes> FramePathBytes(const Frames& f, Path path) {
    const double picture = f.PictureBytes();
    const double samples = f.SampleBytes();
    const double pyramid = f.PyramidBytes();
    std::vector<StageBytes> stages;
    // The samples written as they are read, and read as they are written.
    stages.push_back({"read and write", 2 * samples});
    // The samples are read once; the picture written.
    stages.push_back({"convert", samples + picture});
    if (path != Path::kMotionOff) {
        // The luma samples are read; each plane is written once and read
        // once to halve it.
        stages.push_back({"luma pyramids", f.LumaSampleBytes() + 2 * pyramid});
        // For each neighbour, the current and the neighbour pyramid are read.
        stages.push_back({"motion search", 2 * 2 * pyramid});
    }
    if (path == Path::kCopies) {
        // Each neighbour picture read and its moved copy written; the
        // picture read and copied into the edit image the filter changes.
        stages.push_back({"moved copies", 2 * 2 * picture});
        stages.push_back({"edit copy", 2 * picture});
    }
    // The frame's comb judgement (the interlace check box is on, and an Ip
    // frame's picture decides) reads each band of the picture as the
    // conversion has written it, in the cache; the frame call need not judge
    // it again.
    stages.push_back({"comb judgement", 0});
    // The column pass reads the source picture; the row pass resolves each
    // row's marks while it is in the cache. The linked engine works in a
    // few rows in the cache and writes only the changed chunks of its
    // result; a plug-in's filter writes the whole work picture. Of two
    // passes, the second reads the first's rows from the first's few rows
    // in the cache, and the first writes no picture.
    stages.push_back({"filter pass", picture + (path == Path::kCopies ? picture
                                                                      : f.SettledPixels(path) * sizeof(PixelYC))});
    // The chunks the frame call marked as changed: the input picture and
    // the result read once, for settling and storing (the second read of a
    // band is in the cache), and the change map; the changed samples
    // written (a few).
    stages.push_back({"settle and store", 2 * f.SettledPixels(path) * sizeof(PixelYC) + f.ChangeMapBytes()});
    return stages;
}

double Total(const std::vector<StageBytes>& stages) {
    double total = 0;
    for (const StageBytes& s : stages) total += s.bytes;
    return total;
}

void Report(benchmark::State& state, double bytes) {
    state.counters["MB/frame"] = bytes / 1e6;
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void Convert(benchmark::State& state) {
    Frames& f = SharedFrames();
    for (auto _ : state) {
        f.Convert();
        benchmark::ClobberMemory();
    }
    Report(state, f.SampleBytes() + f.PictureBytes());
}

void ConvertAndJudge(benchmark::State& state, bool by_bands) {
    Frames& f = SharedFrames();
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.ConvertAndJudge(by_bands).comb_hits);
        benchmark::ClobberMemory();
    }
    Report(state, f.SampleBytes() + f.PictureBytes() * (by_bands ? 1 : 2));
}

void Pyramids(benchmark::State& state) {
    Frames& f = SharedFrames();
    for (auto _ : state) {
        f.BuildLuma();
        benchmark::ClobberMemory();
    }
    Report(state, f.LumaSampleBytes() + 2 * f.PyramidBytes());
}

// The whole frame path of a worker; the bytes are those of every stage.
void Repair(benchmark::State& state, Path path) {
    Frames& f = SharedFrames();
    for (auto _ : state) {
        f.Repair(path);
        benchmark::ClobberMemory();
    }
    Report(state, Total(FramePathBytes(f, path)));
}

constexpr struct {
    Path path;
    const char* name;
} kPaths[] = {{Path::kShifts, "motion, read through block shifts (rokina)"},
              {Path::kCopies, "motion, moved copies (a plug-in's filter)"},
              {Path::kMotionOff, "--motion off"},
              {Path::kTwoPasses, "motion, read through block shifts, --passes 2"}};

// The bytes of every stage of each path, after the usual table.
class TrafficReporter : public RatioReporter {
protected:
    void PrintRatios(const std::map<std::string, double>&) override {
        const Frames& f = SharedFrames();
        std::printf("\nBytes moved per %d x %d 4:2:0 8-bit frame, by stage (MB):\n", kWidth, kHeight);
        for (const auto& path : kPaths) {
            const std::vector<StageBytes> stages = FramePathBytes(f, path.path);
            std::printf("  %s: %.1f MB\n", path.name, Total(stages) / 1e6);
            for (const StageBytes& s : stages) std::printf("    %-18s %7.1f\n", s.stage, s.bytes / 1e6);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("Traffic/convert", Convert)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Traffic/convert, then judge the picture", ConvertAndJudge, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Traffic/convert and judge band by band", ConvertAndJudge, true)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Traffic/luma pyramids", Pyramids)->Unit(benchmark::kMillisecond);
    for (const auto& path : kPaths) {
        benchmark::RegisterBenchmark((std::string("Traffic/frame path: ") + path.name).c_str(), Repair, path.path)
            ->Unit(benchmark::kMillisecond);
    }
    TrafficReporter reporter;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
