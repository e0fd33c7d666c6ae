#include <dlfcn.h>
#include <gtest/gtest.h>

#include "plugin/tests/plugin_loader.h"

GetFilterTableFn LoadGetFilterTable() {
    // Kept loaded for the life of the process, as a host keeps its plug-ins.
    void* module = dlopen(ROKINA_PLUGIN_FILE, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(module, nullptr) << "dlopen: " << dlerror();
    if (module == nullptr) return nullptr;
    void* entry = dlsym(module, "GetFilterTable");
    EXPECT_NE(entry, nullptr) << "no symbol GetFilterTable in " ROKINA_PLUGIN_FILE;
    return reinterpret_cast<GetFilterTableFn>(entry);
}
