// rokina_vs_host: VapourSynth's core as a library, without Python, for the
// plugin's tests on Windows. It loads the core's DLL, runs a script of the
// form of the Python test scripts (script.h) and writes its output clip as
// Y4M, frames requested two per core thread at a time.
//
// usage: rokina_vs_host CORE_DLL SCRIPT OUTPUT.y4m
// Paths starting with '/' are Wine's view of the Unix file system (drive
// Z:). Exit 0 when every frame is written; 1 with VapourSynth's message (or
// the script's fault) on standard error otherwise.

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <VapourSynth4.h>

#include "script.h"
#include "y4m_clip.h"

namespace {

using GetApi = const VSAPI*(VS_CC*)(int);

// Runs the script in `core`; the message of what failed, or an empty string.
std::string RunScript(const VSAPI* vsapi, VSCore* core, const std::string& script_file, const std::string& output) {
    std::ifstream file(script_file, std::ios::binary);
    if (!file) return "cannot read the script " + script_file;
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    Script script(vsapi, core);
    try {
        script.Run(text);
    } catch (const ScriptError& e) {
        return e.what();
    }
    if (script.Output() == nullptr) return "the script outputs no clip (no set_output() line)";
    std::FILE* out = std::fopen(output.c_str(), "wb");
    if (out == nullptr) return "cannot write " + output;
    VSCoreInfo info{};
    vsapi->getCoreInfo(core, &info);
    std::string error = WriteY4mClip(script.Output(), 2 * info.numThreads, out, vsapi);
    if (std::fclose(out) != 0 && error.empty()) error = "cannot write " + output;
    return error;
}

}  // namespace

int main(int argc, char** argv) {
    auto fail = [](const std::string& message) {
        std::fprintf(stderr, "rokina_vs_host: %s\n", message.c_str());
        return 1;
    };
    if (argc != 4) return fail("usage: rokina_vs_host CORE_DLL SCRIPT OUTPUT.y4m");
    const std::string core_dll = WindowsPath(argv[1]);
    // The DLLs that the core imports lie beside it.
    HMODULE library = LoadLibraryExA(core_dll.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (library == nullptr) return fail("cannot load " + core_dll);
    const auto get_api = reinterpret_cast<GetApi>(
        reinterpret_cast<void*>(GetProcAddress(library, "getVapourSynthAPI")));
    const VSAPI* vsapi = get_api != nullptr ? get_api(VAPOURSYNTH_API_VERSION) : nullptr;
    if (vsapi == nullptr) return fail(core_dll + " gives no VapourSynth API " + std::to_string(VAPOURSYNTH_API_MAJOR));

    VSCore* core = vsapi->createCore(ccfDisableAutoLoading);
    const std::string error = RunScript(vsapi, core, WindowsPath(argv[2]), WindowsPath(argv[3]));
    const int status = error.empty() ? 0 : fail(error);
    // The output is complete and closed. Under Wine, freeing the core (or
    // lowering its thread count first) can wait forever for its threads to
    // finish ending, and so can an ordinary exit: the process ends at once.
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
    return status;
}
