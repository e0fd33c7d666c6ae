#pragma once

// Sixteen neighbouring pixels of one row handled at once with AVX2, in the
// vocabulary of sse2_group.h. Include it only where AVX2 code may be
// generated (a region under `#pragma GCC target("avx2")`), and call that
// code only after a run-time check for AVX2.

#include <immintrin.h>

#include <cstdint>

#include "host/pixel_yc.h"

namespace avx2 {

using Vec = __m256i;
inline constexpr const char* kPathName = "grouped AVX2";
inline constexpr int32_t kGroupPixels = 16;

struct PixelGroup {
    Vec part[3];
};

inline PixelGroup LoadGroup(const PixelYC* pixels) {
    const auto* p = reinterpret_cast<const Vec*>(pixels);
    return {{_mm256_loadu_si256(p), _mm256_loadu_si256(p + 1), _mm256_loadu_si256(p + 2)}};
}

inline void StoreGroup(PixelYC* pixels, const PixelGroup& group) {
    auto* p = reinterpret_cast<Vec*>(pixels);
    for (int i = 0; i < 3; ++i) _mm256_storeu_si256(p + i, group.part[i]);
}

inline Vec Zero() { return _mm256_setzero_si256(); }
inline Vec Splat(int16_t v) { return _mm256_set1_epi16(v); }
inline Vec And(Vec a, Vec b) { return _mm256_and_si256(a, b); }
inline Vec AndNot(Vec a, Vec b) { return _mm256_andnot_si256(a, b); }  // ~a & b
inline Vec Or(Vec a, Vec b) { return _mm256_or_si256(a, b); }
inline Vec Greater(Vec a, Vec b) { return _mm256_cmpgt_epi16(a, b); }
inline Vec Less(Vec a, Vec b) { return _mm256_cmpgt_epi16(b, a); }
inline Vec Equal(Vec a, Vec b) { return _mm256_cmpeq_epi16(a, b); }
inline Vec Max(Vec a, Vec b) { return _mm256_max_epi16(a, b); }
inline Vec Min(Vec a, Vec b) { return _mm256_min_epi16(a, b); }
inline Vec Add(Vec a, Vec b) { return _mm256_add_epi16(a, b); }
inline Vec Subtract(Vec a, Vec b) { return _mm256_sub_epi16(a, b); }
inline void StoreLanes(int16_t* lanes, Vec v) {
    _mm256_storeu_si256(reinterpret_cast<Vec*>(lanes), v);
}
inline Vec Xor(Vec a, Vec b) { return _mm256_xor_si256(a, b); }
inline Vec ShiftRightSigned(Vec v, int bits) { return _mm256_srai_epi16(v, bits); }
inline Vec SubtractUnsignedSaturated(Vec a, Vec b) { return _mm256_subs_epu16(a, b); }

template <int k>
inline Vec LanesFrom(Vec low, Vec high) {
    return _mm256_alignr_epi8(_mm256_permute2x128_si256(low, high, 0x21), low, 2 * k);
}

// All ones in the lanes of part `i` that hold a luma (component 16i + lane
// is a multiple of 3).
inline Vec LumaLanes(int i) {
    if (i == 0) return _mm256_setr_epi16(-1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1);
    if (i == 1) return _mm256_setr_epi16(0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0);
    return _mm256_setr_epi16(0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0);
}

// The group's lumas in one register, in the order kLumaLanePixel (see
// sse2_group.h).
inline Vec GatherLuma(const PixelGroup& group) {
    return Or(And(group.part[0], LumaLanes(0)),
              Or(And(group.part[1], LumaLanes(1)), And(group.part[2], LumaLanes(2))));
}
inline constexpr int32_t kLumaLanePixel[kGroupPixels] = {0, 11, 6,  1, 12, 7,  2,  13,
                                                         8, 3,  14, 9, 4,  15, 10, 5};

// One bit per lane of a comparison result over gathered lumas: bit 2 * lane + 1.
inline uint32_t LaneBits(Vec mask) {
    return static_cast<uint32_t>(_mm256_movemask_epi8(mask)) & 0xAAAAAAAAu;
}

#include "engine/simd/group_common.inc"

}  // namespace avx2
