#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "cli/memory_limits.h"

// How many frames are filtered at once, so that the window of frames fits in
// half of the memory: the default count is lowered to fit; an explicit count
// that cannot fit, or a window that does not fit even with one thread, is
// refused unless the user insists.
struct ThreadChoice {
    int threads = 1;
    std::string notice;  // for standard error: the default was lowered, or the user insisted
    std::string error;   // what would not fit: what it needs and what there is
};

// `window_bytes(n)` is what the window holds with n threads (growing with n);
// `memory.bytes` is 0 when unknown, and then nothing is capped. `frames`
// names the frames in the messages, e.g. "7680x4320 frames". `insist`: run
// what was asked even where it does not fit, with a notice.
ThreadChoice ChooseThreads(int requested, bool explicit_count, const MemoryLimit& memory,
                           const std::function<uint64_t(int)>& window_bytes, const std::string& frames,
                           bool insist = false);

// The option that makes rokina insist.
inline constexpr const char* kInsistOption = "--ignore-memory-limit";

// "12.3 GB", "850 MB": decimal units, the way memory sizes are shown to users.
std::string MemorySize(uint64_t bytes);
