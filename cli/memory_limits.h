#pragma once

#include <cstdint>
#include <string>

// How much memory this process can fill, and what sets that.
struct MemoryLimit {
    uint64_t bytes = 0;  // 0 when unknown
    std::string name;    // for messages, after the figure: "of memory here"
};

// The smallest of the machine's physical memory; the address space the
// process has left (a 32-bit process's 2 to 4 GB, what an address-space or
// data limit such as `ulimit -v` leaves beside what it holds already); and
// the memory limit of its control group (memory.max, or a version 1
// group's memory.limit_in_bytes), of the group or any above it.
MemoryLimit UsableMemory();
