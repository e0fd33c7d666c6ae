#include "video/sample_rows.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <tmmintrin.h>
#elif defined(__ARM_NEON)
#include <arm_neon.h>
#endif

namespace {

namespace plain {

void Values(const uint8_t* row, int bytes, size_t count, const SampleScale& scale, int16_t* out) {
    const int16_t* const table = scale.to_yc.data();
    if (bytes == 1) {
        for (size_t i = 0; i < count; ++i) out[i] = table[row[i]];
        return;
    }
    for (size_t i = 0; i < count; ++i) out[i] = table[row[2 * i] | (row[2 * i + 1] << 8)];
}

void Pairs(const int16_t* cb, const int16_t* cr, size_t count, uint32_t* out) {
    for (size_t i = 0; i < count; ++i) {
        out[i] = static_cast<uint32_t>(static_cast<uint16_t>(cb[i])) |
                 (static_cast<uint32_t>(static_cast<uint16_t>(cr[i])) << 16);
    }
}

void Pixels(const int16_t* y, const uint32_t* cb_cr, size_t width, int shift_x, PixelYC* out, PixelYC* copy) {
    for (size_t c = 0; c < width; ++c) {
        const uint32_t pair = cb_cr != nullptr ? cb_cr[c >> shift_x] : 0;
        const PixelYC pixel{y[c], static_cast<int16_t>(pair & 0xffff), static_cast<int16_t>(pair >> 16)};
        out[c] = pixel;
        if (copy != nullptr) copy[c] = pixel;
    }
}

}  // namespace plain

#if defined(__SSE2__)

namespace sse2 {

__m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }

// Eight values from eight samples, widened to 16 bits, by the scale's line.
__m128i LineOfEight(__m128i samples, const SampleLine& line) {
    const __m128i d = _mm_sub_epi16(samples, _mm_set1_epi16(static_cast<int16_t>(line.offset)));
    const __m128i multiplier = _mm_set1_epi32(static_cast<int32_t>(static_cast<uint16_t>(line.low)) |
                                              (static_cast<int32_t>(line.high) << 16));
    const __m128i bias = _mm_set1_epi32(line.bias);
    const __m128i shift = _mm_cvtsi32_si128(line.shift);
    const __m128i low = _mm_sra_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(d, d), multiplier), bias), shift);
    const __m128i high = _mm_sra_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(d, d), multiplier), bias), shift);
    return _mm_packs_epi32(low, high);
}

void Values(const uint8_t* row, int bytes, size_t count, const SampleScale& scale, int16_t* out) {
    const SampleLine& line = scale.line;
    if (!line.exact) return plain::Values(row, bytes, count, scale, out);
    size_t i = 0;
    if (bytes == 1) {
        const __m128i zero = _mm_setzero_si128();
        for (; i + 16 <= count; i += 16) {
            const __m128i samples = Load(row + i);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), LineOfEight(_mm_unpacklo_epi8(samples, zero), line));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), LineOfEight(_mm_unpackhi_epi8(samples, zero), line));
        }
    } else {
        // Words above the bit depth's top (not valid samples, but possible in
        // a stream) take the table's values.
        const __m128i top = _mm_set1_epi16(static_cast<int16_t>(scale.top));
        for (; i + 8 <= count; i += 8) {
            const __m128i samples = Load(row + 2 * i);
            const __m128i above = _mm_subs_epu16(samples, top);
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(above, _mm_setzero_si128())) != 0xffff) {
                plain::Values(row + 2 * i, bytes, 8, scale, out + i);
                continue;
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), LineOfEight(samples, line));
        }
    }
    plain::Values(row + i * static_cast<size_t>(bytes), bytes, count - i, scale, out + i);
}

void Pairs(const int16_t* cb, const int16_t* cr, size_t count, uint32_t* out) {
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i b = Load(cb + i);
        const __m128i r = Load(cr + i);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi16(b, r));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 4), _mm_unpackhi_epi16(b, r));
    }
    plain::Pairs(cb + i, cr + i, count - i, out + i);
}

}  // namespace sse2

namespace ssse3 {

// Eight pixels are 48 bytes, three registers; each is put together from
// the register of eight lumas and the one or two registers of chroma pairs
// they take (shift_x 0: eight pairs, 1: four, 2: two), a byte shuffle of
// each ORed. masks[k][j] places source j's bytes in output register k
// (source 0 the lumas, 1 and 2 the chroma pairs); -128 leaves a byte 0.
struct Masks {
    int8_t bytes[3][3][16];
};

constexpr Masks MasksFor(int shift_x) {
    Masks masks{};
    for (int k = 0; k < 3; ++k) {
        for (int b = 0; b < 16; ++b) {
            const int word = 8 * k + b / 2;
            const int pixel = word / 3;
            const int component = word % 3;
            int source = 0;
            int source_word = pixel;
            if (component != 0) {
                const int chroma_word = 2 * (pixel >> shift_x) + component - 1;
                source = 1 + chroma_word / 8;
                source_word = chroma_word % 8;
            }
            for (int j = 0; j < 3; ++j) {
                masks.bytes[k][j][b] = static_cast<int8_t>(j == source ? 2 * source_word + b % 2 : -128);
            }
        }
    }
    return masks;
}

constexpr Masks kMasks[3] = {MasksFor(0), MasksFor(1), MasksFor(2)};

// kShift < 0: no chroma.
template <int kShift>
[[gnu::target("ssse3")]] void PixelsOf(const int16_t* y, const uint32_t* cb_cr, size_t width, PixelYC* out,
                                       PixelYC* copy) {
    const Masks& masks = kMasks[kShift < 0 ? 0 : kShift];
    __m128i m[3][3];
    for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < 3; ++j) m[k][j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks.bytes[k][j]));
    }
    size_t c = 0;
    for (; c + 8 <= width; c += 8) {
        const __m128i lumas = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + c));
        __m128i first = _mm_setzero_si128();
        __m128i second = _mm_setzero_si128();
        if constexpr (kShift == 0) {
            first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cb_cr + c));
            second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cb_cr + c + 4));
        } else if constexpr (kShift == 1) {
            first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cb_cr + c / 2));
        } else if constexpr (kShift == 2) {
            first = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cb_cr + c / 4));
        }
        __m128i words[3];
        for (int k = 0; k < 3; ++k) {
            words[k] = _mm_or_si128(_mm_shuffle_epi8(lumas, m[k][0]), _mm_shuffle_epi8(first, m[k][1]));
            if constexpr (kShift == 0) words[k] = _mm_or_si128(words[k], _mm_shuffle_epi8(second, m[k][2]));
        }
        auto* const to = reinterpret_cast<__m128i*>(out + c);
        for (int k = 0; k < 3; ++k) _mm_storeu_si128(to + k, words[k]);
        if (copy != nullptr) {
            auto* const also = reinterpret_cast<__m128i*>(copy + c);
            for (int k = 0; k < 3; ++k) _mm_storeu_si128(also + k, words[k]);
        }
    }
    // c is a multiple of 8, so the rest of the row starts at a chroma pair.
    constexpr int kShiftX = kShift < 0 ? 0 : kShift;
    plain::Pixels(y + c, kShift < 0 ? nullptr : cb_cr + (c >> kShiftX), width - c, kShiftX, out + c,
                  copy != nullptr ? copy + c : nullptr);
}

void Pixels(const int16_t* y, const uint32_t* cb_cr, size_t width, int shift_x, PixelYC* out, PixelYC* copy) {
    if (cb_cr == nullptr) return PixelsOf<-1>(y, cb_cr, width, out, copy);
    switch (shift_x) {
        case 0: return PixelsOf<0>(y, cb_cr, width, out, copy);
        case 1: return PixelsOf<1>(y, cb_cr, width, out, copy);
        case 2: return PixelsOf<2>(y, cb_cr, width, out, copy);
        default: return plain::Pixels(y, cb_cr, width, shift_x, out, copy);
    }
}

}  // namespace ssse3


#elif defined(__ARM_NEON)

namespace neon {

// Eight values from eight samples, widened to 16 bits, by the scale's line.
int16x8_t LineOfEight(uint16x8_t samples, const SampleLine& line) {
    const int16x8_t d = vsubq_s16(vreinterpretq_s16_u16(samples), vdupq_n_s16(static_cast<int16_t>(line.offset)));
    const int32x4_t bias = vdupq_n_s32(line.bias);
    const int32x4_t shift = vdupq_n_s32(-line.shift);
    int32x4_t low = vmlal_n_s16(vmull_n_s16(vget_low_s16(d), line.low), vget_low_s16(d), line.high);
    int32x4_t high = vmlal_n_s16(vmull_n_s16(vget_high_s16(d), line.low), vget_high_s16(d), line.high);
    low = vshlq_s32(vaddq_s32(low, bias), shift);
    high = vshlq_s32(vaddq_s32(high, bias), shift);
    return vcombine_s16(vqmovn_s32(low), vqmovn_s32(high));
}

void Values(const uint8_t* row, int bytes, size_t count, const SampleScale& scale, int16_t* out) {
    const SampleLine& line = scale.line;
    if (!line.exact) return plain::Values(row, bytes, count, scale, out);
    size_t i = 0;
    if (bytes == 1) {
        for (; i + 16 <= count; i += 16) {
            const uint8x16_t samples = vld1q_u8(row + i);
            vst1q_s16(out + i, LineOfEight(vmovl_u8(vget_low_u8(samples)), line));
            vst1q_s16(out + i + 8, LineOfEight(vmovl_u8(vget_high_u8(samples)), line));
        }
    } else {
        // Words above the bit depth's top (not valid samples, but possible in
        // a stream) take the table's values.
        for (; i + 8 <= count; i += 8) {
            const uint16x8_t samples = vreinterpretq_u16_u8(vld1q_u8(row + 2 * i));
            if (vmaxvq_u16(samples) > scale.top) {
                plain::Values(row + 2 * i, bytes, 8, scale, out + i);
                continue;
            }
            vst1q_s16(out + i, LineOfEight(samples, line));
        }
    }
    plain::Values(row + i * static_cast<size_t>(bytes), bytes, count - i, scale, out + i);
}

void Pairs(const int16_t* cb, const int16_t* cr, size_t count, uint32_t* out) {
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const int16x8x2_t both = {{vld1q_s16(cb + i), vld1q_s16(cr + i)}};
        vst2q_s16(reinterpret_cast<int16_t*>(out + i), both);
    }
    plain::Pairs(cb + i, cr + i, count - i, out + i);
}

// Eight pixels at a time: lumas, cbs and crs in three registers, stored
// interleaved by vst3.
void Pixels(const int16_t* y, const uint32_t* cb_cr, size_t width, int shift_x, PixelYC* out, PixelYC* copy) {
    if (shift_x > 2) return plain::Pixels(y, cb_cr, width, shift_x, out, copy);
    size_t c = 0;
    for (; c + 8 <= width; c += 8) {
        int16x8x3_t pixels;
        pixels.val[0] = vld1q_s16(y + c);
        if (cb_cr == nullptr) {
            pixels.val[1] = vdupq_n_s16(0);
            pixels.val[2] = vdupq_n_s16(0);
        } else {
            uint32x4_t first;
            uint32x4_t second;
            if (shift_x == 0) {
                first = vld1q_u32(cb_cr + c);
                second = vld1q_u32(cb_cr + c + 4);
            } else if (shift_x == 1) {
                const uint32x4_t four = vld1q_u32(cb_cr + c / 2);
                first = vzip1q_u32(four, four);
                second = vzip2q_u32(four, four);
            } else {
                const uint32x2_t two = vld1_u32(cb_cr + c / 4);
                first = vdupq_lane_u32(two, 0);
                second = vdupq_lane_u32(two, 1);
            }
            pixels.val[1] = vuzp1q_s16(vreinterpretq_s16_u32(first), vreinterpretq_s16_u32(second));
            pixels.val[2] = vuzp2q_s16(vreinterpretq_s16_u32(first), vreinterpretq_s16_u32(second));
        }
        vst3q_s16(reinterpret_cast<int16_t*>(out + c), pixels);
        if (copy != nullptr) vst3q_s16(reinterpret_cast<int16_t*>(copy + c), pixels);
    }
    plain::Pixels(y + c, cb_cr == nullptr ? nullptr : cb_cr + (c >> shift_x), width - c, shift_x, out + c,
                  copy != nullptr ? copy + c : nullptr);
}

}  // namespace neon

#endif

constexpr SampleRowKernels kPlain{"plain", plain::Values, plain::Pairs, plain::Pixels};
#if defined(__SSE2__)
constexpr SampleRowKernels kSse2{"sse2", sse2::Values, sse2::Pairs, plain::Pixels};
constexpr SampleRowKernels kSsse3{"ssse3", sse2::Values, sse2::Pairs, ssse3::Pixels};
bool HaveSsse3() { return __builtin_cpu_supports("ssse3"); }
#elif defined(__ARM_NEON)
constexpr SampleRowKernels kNeon{"neon", neon::Values, neon::Pairs, neon::Pixels};
#endif

const SampleRowKernels& Chosen() {
#if defined(__SSE2__)
    static const SampleRowKernels& chosen = HaveSsse3() ? kSsse3 : kSse2;
    return chosen;
#elif defined(__ARM_NEON)
    return kNeon;
#else
    return kPlain;
#endif
}

}  // namespace

void SampleValues(const uint8_t* row, int bytes, size_t count, const SampleScale& scale, int16_t* out) {
    Chosen().values(row, bytes, count, scale, out);
}

void ChromaPairs(const int16_t* cb, const int16_t* cr, size_t count, uint32_t* out) {
    Chosen().pairs(cb, cr, count, out);
}

void PixelRow(const int16_t* y, const uint32_t* cb_cr, size_t width, int shift_x, PixelYC* out, PixelYC* copy) {
    Chosen().pixels(y, cb_cr, width, shift_x, out, copy);
}

std::vector<SampleRowKernels> SampleRowKernelSets() {
    std::vector<SampleRowKernels> sets{kPlain};
#if defined(__SSE2__)
    sets.push_back(kSse2);
    if (HaveSsse3()) sets.push_back(kSsse3);
#elif defined(__ARM_NEON)
    sets.push_back(kNeon);
#endif
    return sets;
}
