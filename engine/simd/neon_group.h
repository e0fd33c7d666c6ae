#pragma once

// Eight neighbouring pixels of one row handled at once with NEON, in the
// vocabulary of sse2_group.h: three registers exactly as in memory, the same
// lane layout, and the same meaning for every operation, so that the kernels
// compute byte for byte what the SSE2 ones do. Every ARM64 processor has it.
//
// The NEON comparisons give unsigned masks; the vocabulary keeps everything
// in signed 16-bit lanes, as SSE2 does, and reinterprets where an operation
// reads its lanes as unsigned.

#include <cstdint>

#include "host/pixel_yc.h"

#if defined(__aarch64__)
#define ROKINA_PIXEL_GROUPS 1
#include <arm_neon.h>

namespace neon {

using Vec = int16x8_t;
inline constexpr const char* kPathName = "grouped NEON";
inline constexpr int32_t kGroupPixels = 8;

struct PixelGroup {
    Vec part[3];
};

inline PixelGroup LoadGroup(const PixelYC* pixels) {
    const auto* p = reinterpret_cast<const int16_t*>(pixels);
    return {{vld1q_s16(p), vld1q_s16(p + 8), vld1q_s16(p + 16)}};
}

inline void StoreGroup(PixelYC* pixels, const PixelGroup& group) {
    auto* p = reinterpret_cast<int16_t*>(pixels);
    for (int i = 0; i < 3; ++i) vst1q_s16(p + 8 * i, group.part[i]);
}

inline Vec Zero() { return vdupq_n_s16(0); }
inline Vec Splat(int16_t v) { return vdupq_n_s16(v); }
inline Vec And(Vec a, Vec b) { return vandq_s16(a, b); }
inline Vec AndNot(Vec a, Vec b) { return vbicq_s16(b, a); }  // ~a & b
inline Vec Or(Vec a, Vec b) { return vorrq_s16(a, b); }
inline Vec Greater(Vec a, Vec b) { return vreinterpretq_s16_u16(vcgtq_s16(a, b)); }
inline Vec Less(Vec a, Vec b) { return vreinterpretq_s16_u16(vcltq_s16(a, b)); }
inline Vec Equal(Vec a, Vec b) { return vreinterpretq_s16_u16(vceqq_s16(a, b)); }
inline Vec Max(Vec a, Vec b) { return vmaxq_s16(a, b); }
inline Vec Min(Vec a, Vec b) { return vminq_s16(a, b); }
inline Vec Add(Vec a, Vec b) { return vaddq_s16(a, b); }  // wraps, as _mm_add_epi16
inline Vec Subtract(Vec a, Vec b) { return vsubq_s16(a, b); }
inline void StoreLanes(int16_t* lanes, Vec v) { vst1q_s16(lanes, v); }
inline Vec Xor(Vec a, Vec b) { return veorq_s16(a, b); }
// An arithmetic shift: a negative count shifts a signed lane right, filling
// with its sign bit (the count need not be a constant).
inline Vec ShiftRightSigned(Vec v, int bits) {
    return vshlq_s16(v, vdupq_n_s16(static_cast<int16_t>(-bits)));
}
// a - b in every lane, both read as unsigned, stopping at 0.
inline Vec SubtractUnsignedSaturated(Vec a, Vec b) {
    return vreinterpretq_s16_u16(vqsubq_u16(vreinterpretq_u16_s16(a), vreinterpretq_u16_s16(b)));
}

// Lanes `k` onwards of `low` followed by the first lanes of `high`.
template <int k>
inline Vec LanesFrom(Vec low, Vec high) {
    return vextq_s16(low, high, k);
}

// All ones in the lanes of part `i` that hold a luma (component 8i + lane is
// a multiple of 3).
inline Vec LumaLanes(int i) {
    static constexpr int16_t kLanes[3][8] = {{-1, 0, 0, -1, 0, 0, -1, 0},
                                             {0, -1, 0, 0, -1, 0, 0, -1},
                                             {0, 0, -1, 0, 0, -1, 0, 0}};
    return vld1q_s16(kLanes[i]);
}

// The group's lumas in one register, in the order kLumaLanePixel (see
// sse2_group.h).
inline Vec GatherLuma(const PixelGroup& group) {
    return Or(And(group.part[0], LumaLanes(0)),
              Or(And(group.part[1], LumaLanes(1)), And(group.part[2], LumaLanes(2))));
}
inline constexpr int32_t kLumaLanePixel[kGroupPixels] = {0, 3, 6, 1, 4, 7, 2, 5};

// One bit per lane whose sign bit is set, bit 2 * lane + 1, as SSE2's byte
// mask gives it: the sign of each lane spread over the lane, kept in its
// lane's bit, and the distinct bits summed across the register.
inline uint32_t LaneBits(Vec v) {
    static constexpr uint16_t kLaneBit[8] = {1u << 1, 1u << 3,  1u << 5,  1u << 7,
                                             1u << 9, 1u << 11, 1u << 13, 1u << 15};
    const uint16x8_t signs = vreinterpretq_u16_s16(vshrq_n_s16(v, 15));
    return vaddvq_u16(vandq_u16(signs, vld1q_u16(kLaneBit)));
}

#include "engine/simd/group_common.inc"

}  // namespace neon

#endif
