/*
 * Loads each of the two plug-in DLLs at most once per process and looks up its entry function by
 * name. The variable name of the requested plug-in selects a function-local static, whose first
 * use finds the path, occupies the address range the file asks for and then calls LoadLibraryA.
 * That order matters, because a reservation made after the load could no longer push the module
 * elsewhere. The handles are not freed here, so records and functions reached through them stay
 * valid.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "plugin/tests/plugin_loader.h"

namespace {

// Takes the address range the plug-in file asks for in its PE header, unless
// something (another plug-in of the same base) holds it already.
void ReservePreferredBase(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    ASSERT_NE(file, nullptr) << "cannot open " << path;
    IMAGE_DOS_HEADER dos{};
    IMAGE_NT_HEADERS32 nt{};
    const bool read = std::fread(&dos, sizeof dos, 1, file) == 1 &&
                      std::fseek(file, dos.e_lfanew, SEEK_SET) == 0 &&
                      std::fread(&nt, sizeof nt, 1, file) == 1;
    std::fclose(file);
    ASSERT_TRUE(read) << "cannot read the PE header of " << path;
    const auto base = reinterpret_cast<void*>(static_cast<uintptr_t>(nt.OptionalHeader.ImageBase));
    if (VirtualAlloc(base, nt.OptionalHeader.SizeOfImage, MEM_RESERVE, PAGE_NOACCESS) != nullptr) return;
    MEMORY_BASIC_INFORMATION held{};
    ASSERT_NE(VirtualQuery(base, &held, sizeof held), 0u);
    // A refused reservation is acceptable when the page at base is in use, since the loader cannot
    // map the plug-in there either.
    ASSERT_NE(held.State, DWORD{MEM_FREE}) << "cannot reserve the plug-in's preferred base";
}

// The file that the plug-in's variable names (a packaged one), or else the
// plug-in file in this program's folder.
std::string PluginPath(const PluginFile& plugin) {
    if (const char* path = std::getenv(plugin.variable); path != nullptr && *path != '\0') return path;
    char program[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
    std::string path(program, length);
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, leaving the bare file
    // name.
    return path.substr(0, path.find_last_of("\\/") + 1) + plugin.file;
}

HMODULE LoadOnce(const PluginFile& plugin) {
    const std::string path = PluginPath(plugin);
    ReservePreferredBase(path.c_str());
    HMODULE module = LoadLibraryA(path.c_str());
    EXPECT_NE(module, nullptr) << "LoadLibrary(" << path << ") failed, error " << GetLastError();
    return module;
}

}  // namespace

HMODULE LoadPluginModule(const PluginFile& plugin) {
    if (std::strcmp(plugin.variable, kPlusPlugin.variable) == 0) {
        // A failed load is remembered too: later calls get the same nullptr without another
        // attempt.
        static const HMODULE plus = LoadOnce(kPlusPlugin);
        return plus;
    }
    static const HMODULE rokina = LoadOnce(kRokinaPlugin);
    return rokina;
}

GetFilterTableFn LoadGetFilterTable(const PluginFile& plugin) {
    HMODULE module = LoadPluginModule(plugin);
    if (module == nullptr) return nullptr;
    FARPROC entry = GetProcAddress(module, "GetFilterTable");
    EXPECT_NE(entry, nullptr) << "no export GetFilterTable";
    return reinterpret_cast<GetFilterTableFn>(reinterpret_cast<void (*)()>(entry));
}
