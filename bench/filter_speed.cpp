// FilterProc on realistic frames beside a memcpy of the same frame
// (max_width x height x 6 bytes), with the ratio of the two printed at the end
// and the loops the passes ran (grouped AVX2, SSE2 or NEON, or per-pixel).
//
//   build/bench/rokina_bench                      full run
//   build/bench/rokina_bench --benchmark_min_time=0   every case once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/frame_call.h"
#include "bench/ratio_reporter.h"
#include "engine/engine.h"
#include "engine/reference/reference.h"
#include "engine/simd/group_scans.h"
#include "host/thresholds.h"

namespace {

// The filter as the plug-in's registration record offers it, linked in.
FilterTable LinkedFilter() {
    FilterTable table{};
    table.frame_callback = FilterProc;
    table.update_callback = FilterUpdate;
    return table;
}

bool JudgedCombed(const FrameCall& call) {
    std::vector<PixelYC> map(call.Picture().size());
    const int32_t limit = kTrackSettings[kTrackCombCount].initial * 10;
    return DetectComb(&call.Info(), call.Picture().data(), map.data(), false,
                      ThresholdsOfTracks(kTrackInitial.data())) > limit;
}

// The three passes of the column-by-column forms on the frame of `call`.
void RunReference(const FrameCall& call, const FilterTable& table, bool field_mode) {
    FrameProcInfo info = call.Info();
    std::vector<PixelYC> edit = call.Picture();
    std::vector<PixelYC> temp(edit.size());
    std::vector<PixelYC> map(edit.size());
    std::vector<int16_t> profile(static_cast<size_t>(info.height));
    info.edit_image = edit.data();
    info.temp_image = temp.data();
    const Thresholds thresholds = ThresholdsOfTracks(table.track);
    DetectCombReference(&info, info.edit_image, map.data(), false, thresholds);
    const int line_step = field_mode ? 2 : 1;
    ColumnPassReference(&info, call.Clip().frames[0].data(), call.Clip().frames[2].data(),
                        profile.data(), line_step, field_mode, thresholds);
    RowPassReference(&table, &info, line_step, thresholds);
}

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
    FilterTable table = LinkedFilter();
    FrameCall call(&table, g, mode);
    if (JudgedCombed(call) != mode.combed) {
        state.SkipWithError("the synthetic frame is not judged as this case needs");
        return;
    }
    // Only the frame call is timed: a second pass writes into the input
    // picture, which is brought back between the calls.
    for (auto _ : state) {
        if (mode.passes > 1) call.Restore();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(call.Run());
        benchmark::ClobberMemory();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * call.FrameBytes()));
}

void Reference(benchmark::State& state, Geometry g, Mode mode) {
    FilterTable table = LinkedFilter();
    FrameCall call(&table, g, mode);
    for (auto _ : state) {
        RunReference(call, table, mode.combed);
        benchmark::ClobberMemory();
    }
}

// Prints the usual table, then each FilterProc case as a multiple of the
// memcpy of its frame size.
class MemcpyRatios : public RatioReporter {
public:
    void SetTarget(const std::string& name, double target) { targets_[name] = target; }

protected:
    void PrintRatios(const std::map<std::string, double>& times) override {
        std::printf("\nTime as a multiple of one memcpy of the same frame (%s loops):\n",
                    GroupScanPath());
        for (const auto& [name, seconds] : times) {
            if (name.rfind("memcpy", 0) == 0) continue;
            const std::string geometry = name.substr(
                name.find('/') + 1, name.find('/', name.find('/') + 1) - name.find('/') - 1);
            const auto base = times.find("memcpy/" + geometry);
            if (base == times.end()) continue;
            std::printf("  %-36s %7.2f x  (%.3f ms against %.3f ms)%s\n", name.c_str(),
                        seconds / base->second, seconds * 1e3, base->second * 1e3,
                        Target(name, seconds / base->second).c_str());
        }
    }

private:
    std::string Target(const std::string& name, double ratio) const {
        const auto t = targets_.find(name);
        if (t == targets_.end()) return "";
        char text[64];
        std::snprintf(text, sizeof text, "  target <= %g: %s", t->second,
                      ratio <= t->second ? "met" : "MISSED");
        return text;
    }

    std::map<std::string, double> targets_;
};

}  // namespace

int main(int argc, char** argv) {
    MemcpyRatios reporter;
    for (const Geometry& g : kBenchGeometries) {
        benchmark::RegisterBenchmark((std::string("memcpy/") + g.name).c_str(), Memcpy, g)
            ->Unit(benchmark::kMillisecond);
        for (const Mode& mode : kBenchModes) {
            const std::string name = std::string("FilterProc/") + g.name + "/" + mode.name;
            benchmark::RegisterBenchmark(name.c_str(), Filter, g, mode)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime();
            // At most 4 x for full HD with the default settings, else 6 x.
            const bool defaults = !mode.combed && mode.passes == 1;
            reporter.SetTarget(name, g.width == 1920 && defaults ? 4.0 : 6.0);
        }
        benchmark::RegisterBenchmark((std::string("ReferencePasses/") + g.name + "/frame").c_str(),
                                     Reference, g, kBenchModes[0])
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::AddCustomContext("loops", GroupScanPath());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
