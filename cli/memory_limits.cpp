#include "cli/memory_limits.h"

#include <filesystem>
#include <fstream>
#include <limits>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

void TakeSmaller(MemoryLimit* limit, uint64_t bytes, const char* name) {
    if (bytes == 0 || (limit->bytes != 0 && limit->bytes <= bytes)) return;
    limit->bytes = bytes;
    limit->name = name;
}

#ifndef _WIN32

// The number a one-line file holds, or 0 ("max", missing, unreadable).
uint64_t NumberIn(const std::string& path) {
    std::ifstream in(path);
    uint64_t value = 0;
    if (!(in >> value)) return 0;
    return value;
}

// The smallest limit that `file` sets in the group at `group` (a path inside
// `root`) and the groups above it.
uint64_t GroupLimit(const std::string& root, std::string group, const char* file) {
    // A limit this large means none (version 1 writes the largest page-aligned number).
    constexpr uint64_t kNoLimit = uint64_t{1} << 62;
    // In a container the folder mounted may be the group itself or one above
    // it: then the path's first parts are not there.
    std::error_code error;
    while (!group.empty() && group != "/" && !std::filesystem::is_directory(root + group, error)) {
        const size_t next = group.find('/', 1);
        group = next == std::string::npos ? std::string() : group.substr(next);
    }
    uint64_t smallest = 0;
    for (;;) {
        const uint64_t limit = NumberIn(root + group + "/" + file);
        if (limit != 0 && limit < kNoLimit && (smallest == 0 || limit < smallest)) smallest = limit;
        if (group.empty() || group == "/") return smallest;
        group.resize(group.rfind('/'));
    }
}

// The control group's memory limit, 0 when none: version 2 ("0::/path",
// memory.max) or version 1 ("N:memory:/path", memory.limit_in_bytes).
uint64_t ControlGroupLimit() {
    std::ifstream groups("/proc/self/cgroup");
    std::string line;
    uint64_t smallest = 0;
    while (std::getline(groups, line)) {
        const size_t first = line.find(':');
        const size_t second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        uint64_t limit = 0;
        if (controllers.empty()) {
            limit = GroupLimit("/sys/fs/cgroup", path, "memory.max");
        } else if (("," + controllers + ",").find(",memory,") != std::string::npos) {
            limit = GroupLimit("/sys/fs/cgroup/memory", path, "memory.limit_in_bytes");
        }
        if (limit != 0 && (smallest == 0 || limit < smallest)) smallest = limit;
    }
    return smallest;
}

// What a resource limit leaves beside what the process holds now (field
// `field` of /proc/self/statm, in pages); 0 when there is no limit.
uint64_t LimitLeft(int resource, int field) {
    struct rlimit limit {};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
    const auto allowed = static_cast<uint64_t>(limit.rlim_cur);
    std::ifstream statm("/proc/self/statm");
    uint64_t pages = 0;
    for (int i = 0; i <= field; ++i) {
        if (!(statm >> pages)) return allowed;
    }
    const uint64_t held = pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    return held < allowed ? allowed - held : 1;
}

#endif

}  // namespace

MemoryLimit UsableMemory() {
    MemoryLimit limit;
#ifdef _WIN32
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof(status);
    if (GlobalMemoryStatusEx(&status) == 0) return limit;
    TakeSmaller(&limit, status.ullTotalPhys, "of memory here");
    // What this process can still address: 2 GB for a 32-bit program, 4 GB
    // when it is large-address-aware on 64-bit Windows.
    TakeSmaller(&limit, status.ullAvailVirtual, "of address space this process has left");
#else
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    if (pages > 0 && page_size > 0) {
        TakeSmaller(&limit, static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size), "of memory here");
    }
    if constexpr (sizeof(void*) < 8) {
        TakeSmaller(&limit, std::numeric_limits<uintptr_t>::max(), "of address space a 32-bit process has");
    }
    TakeSmaller(&limit, LimitLeft(RLIMIT_AS, 0), "of address space that the limit (ulimit -v) leaves");
    TakeSmaller(&limit, LimitLeft(RLIMIT_DATA, 5), "of data that the limit (ulimit -d) leaves");
    TakeSmaller(&limit, ControlGroupLimit(), "that the control group's memory limit allows");
#endif
    return limit;
}
