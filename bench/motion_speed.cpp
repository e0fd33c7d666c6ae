// Motion-compensated neighbours: aligning a frame's two neighbours to it
// beside the filter's frame call on the same frame, with the ratio of
// estimation + filter to the filter alone printed at the end, and the parts
// of the alignment timed one by one (the search also as rokina's frame call
// does it, the finest levels only for a share of the blocks).
//
//   build/bench/rokina_motion_bench                      full run
//   build/bench/rokina_motion_bench --benchmark_min_time=0   every case once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/frame_call.h"
#include "bench/ratio_reporter.h"
#include "engine/engine.h"
#include "host/thresholds.h"
#include "motion/align_neighbours.h"
#include "motion/compensate.h"

namespace {

constexpr Geometry kGeometries[] = {{1920, 1080, 300, "1920x1080"}, {720, 480, 300, "720x480"}};

FilterTable LinkedFilter() {
    FilterTable table{};
    table.frame_callback = FilterProc;
    table.update_callback = FilterUpdate;
    return table;
}

PictureView CurrentOf(const SyntheticClip& clip) { return {clip.frames[1].data(), clip.width, clip.height, clip.width}; }

void Filter(benchmark::State& state, Geometry g) {
    FilterTable table = LinkedFilter();
    FrameCall call(&table, g, kBenchModes[0]);
    for (auto _ : state) {
        benchmark::DoNotOptimize(call.Run());
        benchmark::ClobberMemory();
    }
}

// Both neighbours aligned, as a host does before the frame call.
void Align(benchmark::State& state, Geometry g) {
    const SyntheticClip clip = MakeSyntheticClip(g.width, g.height, ClipLook{g.streaks, false});
    MotionScratch scratch;
    std::vector<PixelYC> previous(clip.frames[0].size()), next(clip.frames[2].size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(AlignNeighbours(clip.frames[0].data(), CurrentOf(clip), clip.frames[2].data(), {},
                                                 &scratch, previous.data(), next.data()));
        benchmark::ClobberMemory();
    }
}

// The same with the three pictures' pyramids built beforehand, as rokina
// builds each frame's once when it converts the frame.
void AlignBuilt(benchmark::State& state, Geometry g) {
    const SyntheticClip clip = MakeSyntheticClip(g.width, g.height, ClipLook{g.streaks, false});
    LumaPyramid pyramids[3];
    for (int i = 0; i < 3; ++i) BuildLumaPyramid(clip.frames[i].data(), g.width, g.height, g.width, {}, &pyramids[i]);
    MotionScratch scratch;
    std::vector<PixelYC> previous(clip.frames[0].size()), next(clip.frames[2].size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(AlignNeighbours(clip.frames[0].data(), CurrentOf(clip), clip.frames[2].data(), {},
                                                 &scratch, previous.data(), next.data(),
                                                 {&pyramids[0], &pyramids[1], &pyramids[2]}));
        benchmark::ClobberMemory();
    }
}

void Pyramid(benchmark::State& state, Geometry g) {
    const SyntheticClip clip = MakeSyntheticClip(g.width, g.height, ClipLook{g.streaks, false});
    LumaPyramid pyramid;
    for (auto _ : state) {
        BuildLumaPyramid(clip.frames[1].data(), g.width, g.height, g.width, {}, &pyramid);
        benchmark::ClobberMemory();
    }
}

// The pyramids of a synthetic clip's frame and the frame before it, and the
// fields the search fills.
struct SearchPair {
    LumaPyramid current, neighbour;
    std::vector<MotionField> coarse;
    MotionField field;

    explicit SearchPair(Geometry g) {
        const SyntheticClip clip = MakeSyntheticClip(g.width, g.height, ClipLook{g.streaks, false});
        BuildLumaPyramid(clip.frames[1].data(), g.width, g.height, g.width, {}, &current);
        BuildLumaPyramid(clip.frames[0].data(), g.width, g.height, g.width, {}, &neighbour);
    }
};

void Estimate(benchmark::State& state, Geometry g) {
    SearchPair pair(g);
    for (auto _ : state) {
        EstimateMotion(pair.current, pair.neighbour, {}, &pair.coarse, &pair.field);
        benchmark::ClobberMemory();
    }
}

// The search as rokina's frame call does it: the coarser levels, then the
// vectors of the finest levels found for the blocks the filter reads, here
// one in 32 (about the share of blocks that hold a spike-shaped pixel in
// footage with dropouts), spread over the picture.
void EstimateWhenRead(benchmark::State& state, Geometry g) {
    SearchPair pair(g);
    LazyLevels lazy;
    for (auto _ : state) {
        EstimateMotion(pair.current, pair.neighbour, {}, &pair.coarse, &pair.field, &lazy);
        const int32_t blocks = pair.field.columns * pair.field.rows;
        for (int32_t i = 0; i < blocks / 32; ++i) {
            const int32_t block = static_cast<int32_t>((int64_t{i} * 32 * 37 + i) % blocks);
            FindLazyVector(&lazy.levels[0], block % pair.field.columns, block / pair.field.columns);
        }
        benchmark::ClobberMemory();
    }
}

void Compensate(benchmark::State& state, Geometry g) {
    const SyntheticClip clip = MakeSyntheticClip(g.width, g.height, ClipLook{g.streaks, false});
    MotionScratch scratch;
    std::vector<PixelYC> out(clip.frames[0].size());
    AlignNeighbour(clip.frames[0].data(), CurrentOf(clip), {}, &scratch, out.data());
    for (auto _ : state) {
        CompensateMotion(clip.frames[0].data(), g.width, g.height, g.width, scratch.neighbours[0].field, out.data());
        benchmark::ClobberMemory();
    }
}

// Prints the usual table, then for each size the alignment and its parts as
// multiples of the frame call.
class FrameCallRatios : public RatioReporter {
protected:
    void PrintRatios(const std::map<std::string, double>& times) override {
        std::printf("\nAs multiples of the filter's frame call on the same frame:\n");
        for (const Geometry& g : kGeometries) {
            const auto filter = times.find(std::string("FilterProc/") + g.name);
            if (filter == times.end()) continue;
            for (const char* part : {"AlignNeighbours", "AlignBuiltPyramids", "BuildLumaPyramid", "EstimateMotion",
                                     "EstimateMotionWhenRead", "CompensateMotion"}) {
                const auto found = times.find(std::string(part) + "/" + g.name);
                if (found == times.end()) continue;
                std::printf("  %-28s %-10s %6.2f x  (%.3f ms against %.3f ms)\n", part, g.name,
                            found->second / filter->second, found->second * 1e3, filter->second * 1e3);
            }
            for (const char* align_name : {"AlignNeighbours", "AlignBuiltPyramids"}) {
                const auto align = times.find(std::string(align_name) + "/" + g.name);
                if (align == times.end()) continue;
                std::printf("  %-28s %-10s %6.2f x  (%s)\n", "estimation + filter", g.name,
                            (align->second + filter->second) / filter->second, align_name);
            }
        }
    }

private:
};

}  // namespace

int main(int argc, char** argv) {
    for (const Geometry& g : kGeometries) {
        const std::string size = std::string("/") + g.name;
        benchmark::RegisterBenchmark(("FilterProc" + size).c_str(), Filter, g)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("AlignNeighbours" + size).c_str(), Align, g)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("AlignBuiltPyramids" + size).c_str(), AlignBuilt, g)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BuildLumaPyramid" + size).c_str(), Pyramid, g)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("EstimateMotion" + size).c_str(), Estimate, g)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("EstimateMotionWhenRead" + size).c_str(), EstimateWhenRead, g)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("CompensateMotion" + size).c_str(), Compensate, g)
            ->Unit(benchmark::kMillisecond);
    }
    FrameCallRatios reporter;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
