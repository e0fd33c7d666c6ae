#pragma once

#include <cstdint>
#include <functional>
#include <string>

// How many frames are filtered at once, so that the window of frames fits in
// half of the memory: the default count is lowered to fit, an explicit one
// that cannot fit is refused. One thread always runs.
struct ThreadChoice {
    int threads = 1;
    std::string notice;  // for standard error: the default was lowered, or even one thread is much
    std::string error;   // the explicit count cannot fit: what it would need
};

// `window_bytes(n)` is what the window holds with n threads (growing with n);
// `memory_bytes` is 0 when unknown, and then nothing is capped. `frames`
// names the frames in the messages, e.g. "7680x4320 frames".
ThreadChoice ChooseThreads(int requested, bool explicit_count, uint64_t memory_bytes,
                           const std::function<uint64_t(int)>& window_bytes, const std::string& frames);

// "12.3 GB", "850 MB": decimal units, the way memory sizes are shown to users.
std::string MemorySize(uint64_t bytes);
