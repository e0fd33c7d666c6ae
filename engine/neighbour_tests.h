#pragma once

#include <cstdlib>

#include "engine/engine.h"

// A pixel is still against a neighbour frame when every component lies
// within still_level of it.
inline bool StillAgainst(const PixelYC& s, const PixelYC& neighbour, int32_t still_level) {
    return std::abs(s.y - neighbour.y) < still_level &&
           std::abs(s.cb - neighbour.cb) < still_level &&
           std::abs(s.cr - neighbour.cr) < still_level;
}

// A pixel shows motion against a neighbour frame when some component differs
// from it by motion_level or more.
inline bool MotionAgainst(const PixelYC& s, const PixelYC& neighbour) {
    return std::abs(s.y - neighbour.y) >= motion_level ||
           std::abs(s.cb - neighbour.cb) >= motion_level ||
           std::abs(s.cr - neighbour.cr) >= motion_level;
}

// Second difference of luma against the lines above and below, kept to
// 16 bits the way the filter has always stored it (wraps, never saturates).
inline int16_t SecondDifference(int32_t above, int32_t here, int32_t below) {
    return static_cast<int16_t>(2 * here - below - above);
}
