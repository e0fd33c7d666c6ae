// The conversion of a 1920 x 1080 frame's samples to the filter's picture
// in each stream format rokina takes (8 and 10 bits, every chroma
// subsampling, whole and by field), against a memcpy of the picture's bytes
// in the same run: the conversion writes as many bytes as that copy, and
// reads fewer.
//
//   build/bench/rokina_convert_bench                      full run
//   build/bench/rokina_convert_bench --benchmark_min_time=0   every case once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "video/frame_layout.h"
#include "video/picture_conversion.h"
#include "video/y4m_format.h"

namespace {

// The header text that Frame parses spells out this size again, so both must change together, or
// the picture no longer has the size the layout describes.
constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

struct Case {
    // Follows "Convert/" in the benchmark's name and is looked up again for the ratios, so each
    // case needs its own.
    const char* name;
    // Goes at the end of the stream header, so it can hold several tokens parted by spaces, as the
    // full range case does.
    const char* colour;
    ChromaRows rows;
};

constexpr Case kCases[] = {
    {"4:2:0 8-bit", "C420jpeg", ChromaRows::kFrame},
    {"4:2:0 8-bit by field", "C420jpeg", ChromaRows::kFields},
    {"4:2:2 8-bit", "C422", ChromaRows::kFrame},
    {"4:1:1 8-bit", "C411", ChromaRows::kFrame},
    {"4:4:4 8-bit", "C444", ChromaRows::kFrame},
    {"mono 8-bit", "Cmono", ChromaRows::kFrame},
    {"4:2:0 8-bit full range", "C420jpeg XCOLORRANGE=FULL", ChromaRows::kFrame},
    {"4:2:0 10-bit", "C420p10", ChromaRows::kFrame},
    {"4:2:2 10-bit", "C422p10", ChromaRows::kFrame},
    {"4:4:4 16-bit", "C444p16", ChromaRows::kFrame},
};

// A frame of one format: random samples within its depth, and its picture.
struct Frame {
    // The order matters: the layout and the scales come from the parsed format, and the sample
    // buffer gets its size from the layout.
    explicit Frame(const Case& c) {
        ParseY4mHeader("YUV4MPEG2 W1920 H1080 F25:1 Ip A1:1 " + std::string(c.colour), &format);
        layout = LayoutOf(format);
        scales = MakeFrameScales(format);
        // The fixed seed gives the same samples in every run, so timings of two runs compare.
        std::mt19937 random(1);
        samples.resize(layout.frame_bytes);
        // A mask of the format's depth: 8 bits give 255, 10 bits give 1023.
        const uint32_t top = (1u << format.bit_depth) - 1;
        for (size_t i = 0; i < samples.size(); i += layout.bytes_per_sample) {
            const uint32_t v = random() & top;
            // Samples of two bytes are stored low byte first: 0x2A5 becomes A5, then 02.
            samples[i] = static_cast<uint8_t>(v & 0xff);
            if (layout.bytes_per_sample == 2) samples[i + 1] = static_cast<uint8_t>(v >> 8);
        }
        picture.resize(static_cast<size_t>(kWidth) * kHeight);
    }
    Y4mFormat format;
    FrameLayout layout;
    FrameScales scales;
    std::vector<uint8_t> samples;
    std::vector<PixelYC> picture;
};

void Convert(benchmark::State& state, const Case& c) {
    // Built before the loop, so parsing the header and filling the samples are not timed.
    Frame frame(c);
    for (auto _ : state) {
        SamplesToPicture(frame.layout, frame.scales, frame.samples.data(), frame.picture.data(), nullptr, c.rows);
        // Makes the compiler treat the written picture as used, so it cannot drop the work.
        benchmark::ClobberMemory();
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void CopyPicture(benchmark::State& state) {
    const std::vector<PixelYC> from(static_cast<size_t>(kWidth) * kHeight, PixelYC{1, 2, 3});
    // Both buffers are filled here, so the timed copies do not pay for the first touch of their
    // pages.
    std::vector<PixelYC> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(PixelYC));
        benchmark::ClobberMemory();
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

const char kCopy[] = "Convert/memcpy of the picture";

class ConvertReporter : public RatioReporter {
protected:
    void PrintRatios(const std::map<std::string, double>& seconds) override {
        const auto copy = seconds.find(kCopy);
        // A name filter on the command line can leave the copy out, and without its time there is
        // nothing to divide by.
        if (copy == seconds.end()) return;
        std::printf("\nTime of each conversion over a memcpy of its picture's %.1f MB:\n",
                    static_cast<double>(kWidth) * kHeight * sizeof(PixelYC) / 1e6);
        for (const Case& c : kCases) {
            const auto found = seconds.find(std::string("Convert/") + c.name);
            // A conversion of 3 ms against a copy of 2 ms prints 1.50 x.
            if (found != seconds.end()) std::printf("  %-26s %5.2f x\n", c.name, found->second / copy->second);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark(kCopy, CopyPicture)->Unit(benchmark::kMillisecond);
    for (const Case& c : kCases) {
        benchmark::RegisterBenchmark((std::string("Convert/") + c.name).c_str(), Convert, c)->Unit(benchmark::kMillisecond);
    }
    ConvertReporter reporter;
    // Takes the flags it knows out of argv, so it must run before the check that rejects whatever
    // is left.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
