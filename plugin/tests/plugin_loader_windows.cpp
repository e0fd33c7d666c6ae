#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "plugin/tests/plugin_loader.h"

namespace {

// Reserves the address range the plug-in file asks for in its PE header.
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
    ASSERT_NE(VirtualAlloc(base, nt.OptionalHeader.SizeOfImage, MEM_RESERVE, PAGE_NOACCESS), nullptr)
        << "cannot reserve the plug-in's preferred base";
}

// The file that ROKINA_PLUGIN names (a packaged rokina.auf), or else the
// plug-in file in this program's folder.
std::string PluginPath() {
    if (const char* path = std::getenv("ROKINA_PLUGIN"); path != nullptr && *path != '\0') return path;
    char program[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
    std::string path(program, length);
    return path.substr(0, path.find_last_of("\\/") + 1) + ROKINA_PLUGIN_FILE;
}

HMODULE LoadOnce() {
    const std::string path = PluginPath();
    ReservePreferredBase(path.c_str());
    HMODULE module = LoadLibraryA(path.c_str());
    EXPECT_NE(module, nullptr) << "LoadLibrary(" << path << ") failed, error " << GetLastError();
    return module;
}

}  // namespace

HMODULE LoadPluginModule() {
    static const HMODULE module = LoadOnce();
    return module;
}

GetFilterTableFn LoadGetFilterTable() {
    HMODULE module = LoadPluginModule();
    if (module == nullptr) return nullptr;
    FARPROC entry = GetProcAddress(module, "GetFilterTable");
    EXPECT_NE(entry, nullptr) << "no export GetFilterTable";
    return reinterpret_cast<GetFilterTableFn>(reinterpret_cast<void (*)()>(entry));
}
