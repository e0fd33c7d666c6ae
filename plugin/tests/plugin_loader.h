#pragma once

#include "host/registration.h"

#ifdef _WIN32
#include <windows.h>

// rokina.auf as the host loads it, once per process, beside this program.
// Its preferred base address is taken first, so that the loader has to
// relocate it: every test sees the plug-in at an address it was not linked for.
HMODULE LoadPluginModule();
#endif

// The plug-in's GetFilterTable, found by name the way the host finds it;
// a test failure (and nullptr) when the file does not load.
GetFilterTableFn LoadGetFilterTable();
