/*
 * Finds the media module from the running program's own location, opens it and returns what its
 * entry function hands back; a failure before that call puts a reason in `error` and returns null.
 */
#include "cli/media_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

std::string MediaModulePath() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    // When the link cannot be read, "bin" has an empty parent, so the path becomes
    // lib/rokina/rokina-media.so, relative to the current directory.
    const std::filesystem::path bin = error ? std::filesystem::path("bin") : program.parent_path();
    return (bin.parent_path() / "lib" / "rokina" / "rokina-media.so").string();
}

const MediaFiles* LoadMediaFiles(std::string* error) {
    const std::string path = MediaModulePath();
    // Never closed: the sources and sinks it makes live until the program ends.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        // dlerror clears its message when read, so one call's result is kept.
        const char* reason = dlerror();
        *error = std::string("capture files need rokina's media module and FFmpeg's libraries: ") +
                 (reason != nullptr ? reason : path + " cannot be loaded");
        return nullptr;
    }
    using Entry = const MediaFiles* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(module, kMediaFilesEntry));
    if (entry == nullptr) {
        *error = path + " is not rokina's media module (it has no " + kMediaFilesEntry + ")";
        return nullptr;
    }
    return entry();
}
