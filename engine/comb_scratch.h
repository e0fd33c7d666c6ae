#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/image.h"
#include "engine/scratch.h"
#include "host/frame_proc_info.h"

// The comb measure's scratch: two arrays of max_height signed 16-bit values
// (at least height), taken at entry and given back before returning, the
// first-taken first. Both are null when either could not be had.
struct CombScratch {
    int16_t* profile;
    int16_t* first;
};

inline CombScratch TakeCombScratch(const FrameProcInfo* info) {
    const size_t rows = std::max(CountOf(info->max_height), CountOf(info->height));
    auto* profile = static_cast<int16_t*>(AllocateScratch(rows, sizeof(int16_t)));
    auto* first = static_cast<int16_t*>(AllocateScratch(rows, sizeof(int16_t)));
    if (profile == nullptr || first == nullptr) {
        ReleaseScratch(profile);
        ReleaseScratch(first);
        return {nullptr, nullptr};
    }
    return {profile, first};
}

inline void GiveBackCombScratch(const CombScratch& scratch) {
    ReleaseScratch(scratch.profile);
    ReleaseScratch(scratch.first);
}
