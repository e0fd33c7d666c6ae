/*
 * Opens a shared library at run time, looks up one exported function by name and calls it for the
 * filter record. A step that fails puts its reason in the error string and returns null. The
 * record is passed on as the pointer the plug-in gave, so the library has to stay loaded while it
 * is in use.
 */
#include "cli/plugin_loader.h"

#include "host/registration.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

FilterTable* LoadPluginTable(const std::string& path, std::string* error) {
#ifdef _WIN32
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) {
        *error = "cannot load plug-in " + path + " (Windows error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    auto entry = reinterpret_cast<GetFilterTableFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "GetFilterTable")));
#else
    // A bare name would be searched for on the library path; a plug-in file is a path.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    // RTLD_NOW resolves undefined symbols here, so a missing one fails as a load error.
    void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        // dlerror clears its message when read, so it is called once and the result kept.
        const char* reason = dlerror();
        *error = "cannot load plug-in " + path + ": " + (reason ? reason : "unknown reason");
        return nullptr;
    }
    auto entry = reinterpret_cast<GetFilterTableFn>(dlsym(module, "GetFilterTable"));
#endif
    if (entry == nullptr) {
        *error = "plug-in " + path + " has no GetFilterTable export";
        return nullptr;
    }
    FilterTable* table = entry();
    if (table == nullptr || table->frame_callback == nullptr) {
        *error = "plug-in " + path + " gave no usable filter record";
        return nullptr;
    }
    return table;
}
