// FilterProc on realistic frames beside a memcpy of the same frame
// (max_width x height x 6 bytes), with the ratio of the two printed at the end.
//
//   build/bench/rokina_bench                      full run
//   build/bench/rokina_bench --benchmark_min_time=0   every case once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/synthetic_clip.h"
#include "engine/engine.h"
#include "engine/reference/reference.h"

namespace {

// The host side of one frame call: the clip stands behind the edit handle.
int IsSaving(void*) { return 0; }
int SetCacheSize(FilterTable*, int32_t, int32_t, int32_t, int32_t) { return 1; }
PixelYC* GetCachedFrame(FilterTable*, void* edit_handle, int32_t frame) {
    auto* clip = static_cast<SyntheticClip*>(edit_handle);
    return clip->frames[std::clamp(frame, 0, 2)].data();
}

struct Geometry {
    int32_t width;
    int32_t height;
    const char* name;
};
constexpr Geometry kGeometries[] = {{1920, 1080, "1920x1080"}, {720, 480, "720x480"}};

struct Mode {
    bool combed;  // the frame is judged combed and repaired in field mode
    int32_t passes;
    const char* name;
    double target;  // at most this many memcpy times
};

// The middle frame of a clip, set up the way the host hands it over.
class FrameCall {
public:
    FrameCall(const Geometry& g, const Mode& mode)
        : clip_(MakeSyntheticClip(g.width, g.height, ClipLook{300, mode.combed})),
          edit_(clip_.frames[1]),
          temp_(edit_.size()) {
        services_.is_saving = IsSaving;
        services_.set_cache_size = SetCacheSize;
        services_.get_cached_frame = GetCachedFrame;
        track_[kTrackPasses] = mode.passes;
        table_.track = track_;
        table_.check = check_;
        table_.host_services = &services_;
        FilterUpdate(&table_);
        info_.width = info_.max_width = g.width;
        info_.height = info_.max_height = g.height;
        info_.frame = 1;
        info_.frame_count = 3;
        info_.edit_handle = &clip_;
    }

    // Brings the picture back after a call that repaired it in place.
    void Restore() { edit_ = clip_.frames[1]; }

    int Run() {
        info_.edit_image = edit_.data();
        info_.temp_image = temp_.data();
        return FilterProc(&table_, &info_);
    }

    // The three passes of the column-by-column forms, for comparison.
    void RunReference(bool field_mode) {
        info_.edit_image = edit_.data();
        info_.temp_image = temp_.data();
        std::vector<PixelYC> map(edit_.size());
        std::vector<int16_t> profile(static_cast<size_t>(info_.height));
        DetectCombReference(&info_, info_.edit_image, map.data(), false);
        const int line_step = field_mode ? 2 : 1;
        ColumnPassReference(&info_, clip_.frames[0].data(), clip_.frames[2].data(), profile.data(),
                            line_step, field_mode);
        RowPassReference(&table_, &info_, line_step);
    }

    bool JudgedCombed() const {
        std::vector<PixelYC> map(edit_.size());
        return DetectComb(&info_, edit_.data(), map.data(), false) > track_[kTrackCombCount] * 10;
    }

    size_t FrameBytes() const {
        return static_cast<size_t>(info_.max_width) * info_.height * sizeof(PixelYC);
    }

private:
    SyntheticClip clip_;
    std::vector<PixelYC> edit_;
    std::vector<PixelYC> temp_;
    int32_t track_[kTrackCount] = {30, 6, 40, 50, 1};
    int32_t check_[kCheckCount] = {1, 0};
    HostServices services_{};
    FilterTable table_{};
    FrameProcInfo info_{};
};

void Memcpy(benchmark::State& state, Geometry g) {
    const size_t bytes = static_cast<size_t>(g.width) * g.height * sizeof(PixelYC);
    std::vector<char> from(bytes, 1);
    std::vector<char> to(bytes, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void Filter(benchmark::State& state, Geometry g, Mode mode) {
    FrameCall call(g, mode);
    if (call.JudgedCombed() != mode.combed) {
        state.SkipWithError("the synthetic frame is not judged as this case needs");
        return;
    }
    for (auto _ : state) {
        // A second pass writes into the input picture.
        if (mode.passes > 1) {
            state.PauseTiming();
            call.Restore();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(call.Run());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * call.FrameBytes()));
}

void Reference(benchmark::State& state, Geometry g, Mode mode) {
    FrameCall call(g, mode);
    for (auto _ : state) {
        call.RunReference(mode.combed);
        benchmark::ClobberMemory();
    }
}

// Prints the usual table, then each FilterProc case as a multiple of the
// memcpy of its frame size.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median) continue;
            std::string name = run.run_name.function_name;
            if (median || seconds_.count(name) == 0 || !has_median_[name]) {
                seconds_[name] = run.real_accumulated_time / static_cast<double>(run.iterations);
                has_median_[name] = median;
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nTime as a multiple of one memcpy of the same frame:\n");
        for (const auto& [name, seconds] : seconds_) {
            if (name.rfind("memcpy", 0) == 0) continue;
            const std::string geometry = name.substr(name.find('/') + 1, name.find('/', name.find('/') + 1) - name.find('/') - 1);
            const auto base = seconds_.find("memcpy/" + geometry);
            if (base == seconds_.end()) continue;
            std::printf("  %-36s %7.2f x  (%.3f ms against %.3f ms)%s\n", name.c_str(),
                        seconds / base->second, seconds * 1e3, base->second * 1e3,
                        Target(name, seconds / base->second).c_str());
        }
    }

    void SetTarget(const std::string& name, double target) { targets_[name] = target; }

private:
    std::string Target(const std::string& name, double ratio) const {
        const auto t = targets_.find(name);
        if (t == targets_.end()) return "";
        char text[64];
        std::snprintf(text, sizeof text, "  target <= %g: %s", t->second,
                      ratio <= t->second ? "met" : "MISSED");
        return text;
    }

    std::map<std::string, double> seconds_;
    std::map<std::string, bool> has_median_;
    std::map<std::string, double> targets_;
};

}  // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    constexpr Mode kModes[] = {{false, 1, "frame/1pass", 4.0},
                               {true, 1, "field/1pass", 6.0},
                               {false, 2, "frame/2pass", 6.0},
                               {true, 2, "field/2pass", 6.0}};
    for (const Geometry& g : kGeometries) {
        benchmark::RegisterBenchmark((std::string("memcpy/") + g.name).c_str(), Memcpy, g)
            ->Unit(benchmark::kMillisecond);
        for (const Mode& mode : kModes) {
            const std::string name = std::string("FilterProc/") + g.name + "/" + mode.name;
            benchmark::RegisterBenchmark(name.c_str(), Filter, g, mode)->Unit(benchmark::kMillisecond);
            // The 4 x target is for the full-HD frame; every other case is held to 6 x.
            reporter.SetTarget(name, g.width == 1920 ? mode.target : 6.0);
        }
        benchmark::RegisterBenchmark((std::string("ReferencePasses/") + g.name + "/frame").c_str(),
                                     Reference, g, kModes[0])
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
