#pragma once

// Eight neighbouring pixels of one row handled at once with SSE2. The group
// sits in three registers exactly as in memory (y cb cr y cb cr ...), so that
// copies keep all components as they are; the tests of the passes only look
// at luma, which GatherLuma collects into one register.
//
// Builds without SSE2 compile none of this and run the per-pixel code alone.

#include <cstdint>

#include "host/pixel_yc.h"

#if defined(__SSE2__)
#define ROKINA_PIXEL_GROUPS 1
#include <emmintrin.h>

inline constexpr int32_t kGroupPixels = 8;

struct PixelGroup {
    __m128i part[3];
};

inline PixelGroup LoadGroup(const PixelYC* pixels) {
    const auto* p = reinterpret_cast<const __m128i*>(pixels);
    return {{_mm_loadu_si128(p), _mm_loadu_si128(p + 1), _mm_loadu_si128(p + 2)}};
}

inline void StoreGroup(PixelYC* pixels, const PixelGroup& group) {
    auto* p = reinterpret_cast<__m128i*>(pixels);
    for (int i = 0; i < 3; ++i) _mm_storeu_si128(p + i, group.part[i]);
}

// All ones in the lanes of part `i` that hold a luma (component 8i + lane is
// a multiple of 3).
inline __m128i LumaLanes(int i) {
    if (i == 0) return _mm_setr_epi16(-1, 0, 0, -1, 0, 0, -1, 0);
    if (i == 1) return _mm_setr_epi16(0, -1, 0, 0, -1, 0, 0, -1);
    return _mm_setr_epi16(0, 0, -1, 0, 0, -1, 0, 0);
}

// The eight lumas in one register. Each lane takes the luma that its own lane
// of some part holds, so the pixels come out in the order kLumaLanePixel; the
// passes compare whole registers lane by lane, so the order never matters
// until a lane is turned back into a pixel.
inline __m128i GatherLuma(const PixelGroup& group) {
    return _mm_or_si128(_mm_and_si128(group.part[0], LumaLanes(0)),
                        _mm_or_si128(_mm_and_si128(group.part[1], LumaLanes(1)),
                                     _mm_and_si128(group.part[2], LumaLanes(2))));
}
inline constexpr int32_t kLumaLanePixel[8] = {0, 3, 6, 1, 4, 7, 2, 5};

// The group with every negative luma raised to 0 and cb, cr untouched.
inline PixelGroup ClampLuma(const PixelGroup& group) {
    const __m128i lowest = _mm_set1_epi16(INT16_MIN);
    PixelGroup clamped;
    for (int i = 0; i < 3; ++i) {
        clamped.part[i] = _mm_max_epi16(group.part[i], _mm_andnot_si128(LumaLanes(i), lowest));
    }
    return clamped;
}

// One bit per lane of a comparison result over gathered lumas: bit 2 * lane + 1.
inline uint32_t LaneBits(__m128i mask) {
    return static_cast<uint32_t>(_mm_movemask_epi8(mask)) & 0xAAAAu;
}
inline int32_t LaneOfLowestBit(uint32_t bits) { return __builtin_ctz(bits) >> 1; }

// 2 * here - above - below in every lane, wrapping to 16 bits.
inline __m128i SecondDifferences(__m128i above, __m128i here, __m128i below) {
    return _mm_sub_epi16(_mm_sub_epi16(_mm_add_epi16(here, here), above), below);
}

// |a - b| in every lane, read as an unsigned 16-bit value (it can reach 65535).
inline __m128i AbsoluteDifferences(__m128i a, __m128i b) {
    return _mm_sub_epi16(_mm_max_epi16(a, b), _mm_min_epi16(a, b));
}

// The byte mask of three comparison results over a group's components:
// pixel i owns the six bits 6i ... 6i + 5, two for each of y, cb and cr.
inline uint64_t ComponentBits(__m128i part0, __m128i part1, __m128i part2) {
    auto bits = [](__m128i mask) {
        return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(mask)));
    };
    return bits(part0) | bits(part1) << 16 | bits(part2) << 32;
}
inline constexpr uint64_t PixelBits(int32_t pixel) { return uint64_t{63} << (6 * pixel); }

#endif
