// Times the plug-in file itself, loaded the way the host loads it, on the
// frames of the native benchmark: rokina.auf under Wine in the Windows tree,
// the plug-in's shared object in the native tree. bench/plugin_speed.sh runs
// both and prints the ratio.
//
//   plugin_speed PLUGIN_FILE [SECONDS_PER_CASE]
//
// Prints one line per case: its name and the median time of a frame call in
// milliseconds.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/frame_call.h"
#include "host/registration.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

GetFilterTableFn LoadPlugin(const char* path) {
#ifdef _WIN32
    HMODULE module = LoadLibraryA(path);
    if (module == nullptr) return nullptr;
    return reinterpret_cast<GetFilterTableFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "GetFilterTable")));
#else
    void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) return nullptr;
    return reinterpret_cast<GetFilterTableFn>(dlsym(module, "GetFilterTable"));
#endif
}

double MedianMilliseconds(FrameCall& call, const Mode& mode, double seconds) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> times;
    const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(seconds));
    while (times.size() < 3 || Clock::now() < end) {
        // A second pass writes into the input picture.
        if (mode.passes > 1) call.Restore();
        const Clock::time_point start = Clock::now();
        call.Run();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s PLUGIN_FILE [SECONDS_PER_CASE]\n", argv[0]);
        return 2;
    }
    const double seconds = argc == 3 ? std::atof(argv[2]) : 1.0;
    const GetFilterTableFn get_filter_table = LoadPlugin(argv[1]);
    if (get_filter_table == nullptr) {
        std::fprintf(stderr, "%s: cannot load GetFilterTable from %s\n", argv[0], argv[1]);
        return 1;
    }
    FilterTable* const table = get_filter_table();
    for (const Geometry& g : kBenchGeometries) {
        for (const Mode& mode : kBenchModes) {
            FrameCall call(table, g, mode);
            const std::string name = std::string("FilterProc/") + g.name + "/" + mode.name;
            std::printf("%-34s %9.3f\n", name.c_str(), MedianMilliseconds(call, mode, seconds));
            std::fflush(stdout);
        }
    }
    return 0;
}
