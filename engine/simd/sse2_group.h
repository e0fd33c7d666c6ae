#pragma once

// Eight neighbouring pixels of one row handled at once with SSE2. The group
// sits in three registers exactly as in memory (y cb cr y cb cr ...), so that
// copies keep all components as they are; the tests of the passes only look
// at luma, which GatherLuma collects into one register.
//
// engine/simd/avx2_group.h offers the same vocabulary for sixteen pixels and
// engine/simd/neon_group.h for eight on ARM64, so that the kernels in
// examine_scan.inc and comb_scan.inc compile for each. Builds without SSE2
// compile none of this (engine/simd/pixel_groups.h picks the one a build has).

#include <cstdint>

#include "host/pixel_yc.h"

#if defined(__SSE2__)
#define ROKINA_PIXEL_GROUPS 1
#include <emmintrin.h>

namespace sse2 {

using Vec = __m128i;
inline constexpr const char* kPathName = "grouped SSE2";
inline constexpr int32_t kGroupPixels = 8;

struct PixelGroup {
    Vec part[3];
};

inline PixelGroup LoadGroup(const PixelYC* pixels) {
    const auto* p = reinterpret_cast<const Vec*>(pixels);
    return {{_mm_loadu_si128(p), _mm_loadu_si128(p + 1), _mm_loadu_si128(p + 2)}};
}

inline void StoreGroup(PixelYC* pixels, const PixelGroup& group) {
    auto* p = reinterpret_cast<Vec*>(pixels);
    for (int i = 0; i < 3; ++i) _mm_storeu_si128(p + i, group.part[i]);
}

inline Vec Zero() { return _mm_setzero_si128(); }
inline Vec Splat(int16_t v) { return _mm_set1_epi16(v); }
inline Vec And(Vec a, Vec b) { return _mm_and_si128(a, b); }
inline Vec AndNot(Vec a, Vec b) { return _mm_andnot_si128(a, b); }  // ~a & b
inline Vec Or(Vec a, Vec b) { return _mm_or_si128(a, b); }
inline Vec Greater(Vec a, Vec b) { return _mm_cmpgt_epi16(a, b); }
inline Vec Less(Vec a, Vec b) { return _mm_cmplt_epi16(a, b); }
inline Vec Equal(Vec a, Vec b) { return _mm_cmpeq_epi16(a, b); }
inline Vec Max(Vec a, Vec b) { return _mm_max_epi16(a, b); }
inline Vec Min(Vec a, Vec b) { return _mm_min_epi16(a, b); }
inline Vec Add(Vec a, Vec b) { return _mm_add_epi16(a, b); }
inline Vec Subtract(Vec a, Vec b) { return _mm_sub_epi16(a, b); }
inline void StoreLanes(int16_t* lanes, Vec v) {
    _mm_storeu_si128(reinterpret_cast<Vec*>(lanes), v);
}
inline Vec Xor(Vec a, Vec b) { return _mm_xor_si128(a, b); }
inline Vec ShiftRightSigned(Vec v, int bits) { return _mm_srai_epi16(v, bits); }
// a - b in every lane, both read as unsigned, stopping at 0.
inline Vec SubtractUnsignedSaturated(Vec a, Vec b) { return _mm_subs_epu16(a, b); }

// Lanes `k` onwards of `low` followed by the first lanes of `high`: the
// components k places further along in a row of pixels held in two parts.
template <int k>
inline Vec LanesFrom(Vec low, Vec high) {
    return _mm_or_si128(_mm_srli_si128(low, 2 * k), _mm_slli_si128(high, 16 - 2 * k));
}

// All ones in the lanes of part `i` that hold a luma (component 8i + lane is
// a multiple of 3).
inline Vec LumaLanes(int i) {
    if (i == 0) return _mm_setr_epi16(-1, 0, 0, -1, 0, 0, -1, 0);
    if (i == 1) return _mm_setr_epi16(0, -1, 0, 0, -1, 0, 0, -1);
    return _mm_setr_epi16(0, 0, -1, 0, 0, -1, 0, 0);
}

// The group's lumas in one register. Each lane takes the luma that its own
// lane of some part holds, so the pixels come out in the order kLumaLanePixel;
// the passes compare whole registers lane by lane, so the order never matters
// until a lane is turned back into a pixel.
inline Vec GatherLuma(const PixelGroup& group) {
    return Or(And(group.part[0], LumaLanes(0)),
              Or(And(group.part[1], LumaLanes(1)), And(group.part[2], LumaLanes(2))));
}
inline constexpr int32_t kLumaLanePixel[kGroupPixels] = {0, 3, 6, 1, 4, 7, 2, 5};

// One bit per lane of a comparison result over gathered lumas: bit 2 * lane + 1.
inline uint32_t LaneBits(Vec mask) {
    return static_cast<uint32_t>(_mm_movemask_epi8(mask)) & 0xAAAAu;
}

#include "engine/simd/group_common.inc"

}  // namespace sse2

#endif
