#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "plugin/tests/plugin_loader.h"

GetFilterTableFn LoadGetFilterTable(const PluginFile& plugin) {
    // The file that the plug-in's variable names (a packaged one), or else the build tree's.
    const char* path = std::getenv(plugin.variable);
    if (path == nullptr || *path == '\0') path = plugin.file;
    // Kept loaded for the life of the process, as a host keeps its plug-ins.
    void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(module, nullptr) << "dlopen: " << dlerror();
    if (module == nullptr) return nullptr;
    void* entry = dlsym(module, "GetFilterTable");
    EXPECT_NE(entry, nullptr) << "no symbol GetFilterTable in " << path;
    return reinterpret_cast<GetFilterTableFn>(entry);
}
