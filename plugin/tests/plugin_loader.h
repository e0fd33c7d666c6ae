#pragma once

#include "host/registration.h"

#ifdef _WIN32
#include <windows.h>
#endif

// A plug-in file of the build, and the environment variable that names
// another file to test instead (a packaged one).
struct PluginFile {
    const char* file;
    const char* variable;
};
inline constexpr PluginFile kRokinaPlugin{ROKINA_PLUGIN_FILE, "ROKINA_PLUGIN"};
inline constexpr PluginFile kPlusPlugin{ROKINA_PLUS_PLUGIN_FILE, "ROKINA_PLUS_PLUGIN"};

#ifdef _WIN32
// The plug-in as the host loads it, once per process, from beside this
// program. Its preferred base address is taken first, so that the loader has
// to relocate it: every test sees the plug-in at an address it was not linked for.
HMODULE LoadPluginModule(const PluginFile& plugin = kRokinaPlugin);
#endif

// The plug-in's GetFilterTable, found by name the way the host finds it;
// a test failure (and nullptr) when the file does not load.
GetFilterTableFn LoadGetFilterTable(const PluginFile& plugin = kRokinaPlugin);
