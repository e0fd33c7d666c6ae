#include "video/sample_rows.h"

#include <cstring>

#if defined(__SSE2__)
// The SSSE3 and AVX2 forms are compiled for their units function by
// function and chosen at run time.
#include <emmintrin.h>
#include <immintrin.h>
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


// A row's lumas converted a piece at a time into a buffer on the stack,
// each piece then made into pixels: for the kernel sets that convert the
// lumas apart from putting the pixels together.
template <auto kValues, auto kPixels>
void LumaPixelsInPieces(const uint8_t* row, int bytes, const SampleScale& scale, const uint32_t* cb_cr, size_t width,
                        int shift_x, PixelYC* out, PixelYC* copy) {
    constexpr size_t kPiece = 256;  // a multiple of every chroma block's width
    int16_t lumas[kPiece];
    for (size_t c = 0; c < width; c += kPiece) {
        const size_t count = width - c < kPiece ? width - c : kPiece;
        kValues(row + c * static_cast<size_t>(bytes), bytes, count, scale, lumas);
        kPixels(lumas, cb_cr != nullptr ? cb_cr + (c >> shift_x) : nullptr, count, shift_x, out + c,
                copy != nullptr ? copy + c : nullptr);
    }
}

}  // namespace plain

#if defined(__SSE2__)

namespace sse2 {

__m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }

// A 16-bit factor f as the pair (f / 2, f - f / 2), so that one pmaddwd of
// (d, d) by it gives d * f in each 32-bit lane.
__m128i FactorPair(int32_t f) {
    return _mm_set1_epi32(static_cast<int32_t>(static_cast<uint16_t>(f / 2)) | ((f - f / 2) << 16));
}

// A scale's line in registers, read once for a row (the stores of the
// values could otherwise be taken to change it). A multiplier of more than
// 16 bits is taken as high * 65536 + low; the sums wrap as 32-bit numbers,
// and the line's d * multiplier + bias is within 32 bits, so its value
// comes out whole.
struct Line {
    explicit Line(const SampleLine& line)
        : offset(_mm_set1_epi16(static_cast<int16_t>(line.offset))),
          wide(line.multiplier > 65534),
          low(FactorPair(wide ? line.multiplier & 0xffff : line.multiplier)),
          high(FactorPair(wide ? line.multiplier >> 16 : 0)),
          bias(_mm_set1_epi32(line.bias)),
          shift(_mm_cvtsi32_si128(line.shift)) {}

    template <bool kWide>
    __m128i Four(__m128i pairs) const {
        __m128i sum = _mm_add_epi32(_mm_madd_epi16(pairs, low), bias);
        if constexpr (kWide) sum = _mm_add_epi32(sum, _mm_slli_epi32(_mm_madd_epi16(pairs, high), 16));
        return _mm_sra_epi32(sum, shift);
    }

    // Eight values from eight samples widened to 16 bits.
    template <bool kWide>
    __m128i Of(__m128i samples) const {
        const __m128i d = _mm_sub_epi16(samples, offset);
        return _mm_packs_epi32(Four<kWide>(_mm_unpacklo_epi16(d, d)), Four<kWide>(_mm_unpackhi_epi16(d, d)));
    }

    __m128i offset;
    bool wide;
    __m128i low;   // the multiplier's low 16 bits (all of it unless wide), as a factor pair
    __m128i high;  // its high bits, when wide
    __m128i bias;
    __m128i shift;
};

template <bool kWide>
void LineValues(const uint8_t* row, int bytes, size_t count, const SampleScale& scale, const Line& line,
                int16_t* out) {
    size_t i = 0;
    if (bytes == 1) {
        const __m128i zero = _mm_setzero_si128();
        for (; i + 16 <= count; i += 16) {
            const __m128i samples = Load(row + i);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), line.Of<kWide>(_mm_unpacklo_epi8(samples, zero)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), line.Of<kWide>(_mm_unpackhi_epi8(samples, zero)));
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
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), line.Of<kWide>(samples));
        }
    }
    plain::Values(row + i * static_cast<size_t>(bytes), bytes, count - i, scale, out + i);
}

void Values(const uint8_t* row, int bytes, size_t count, const SampleScale& scale, int16_t* out) {
    if (!scale.line.exact) return plain::Values(row, bytes, count, scale, out);
    const Line line(scale.line);
    if (line.wide) return LineValues<true>(row, bytes, count, scale, line, out);
    LineValues<false>(row, bytes, count, scale, line, out);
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

// Eight lumas at a time: read from a row of values, or computed from a row
// of 8-bit samples by the scale's line (so the values need no row of their
// own).
struct ValueLumas {
    const int16_t* y;
    __m128i Eight(size_t c) const { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + c)); }
};

struct SampleLumas {
    const uint8_t* row;
    const sse2::Line* line;  // not wide
    __m128i Eight(size_t c) const {
        const __m128i samples = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + c));
        return line->Of<false>(_mm_unpacklo_epi8(samples, _mm_setzero_si128()));
    }
};

// The shuffle masks of one chroma width in registers.
struct MaskRegisters {
    __m128i m[3][3];
};

template <int kShift>
[[gnu::target("ssse3")]] MaskRegisters MasksOf() {
    const Masks& masks = kMasks[kShift < 0 ? 0 : kShift];
    MaskRegisters r;
    for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < 3; ++j) r.m[k][j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks.bytes[k][j]));
    }
    return r;
}

// Pixels c ... c + 7 from their eight lumas. kShift < 0: no chroma.
template <int kShift>
[[gnu::target("ssse3"), gnu::always_inline]] inline void EightPixels(const MaskRegisters& masks, __m128i eight,
                                                                  const uint32_t* cb_cr, size_t c, PixelYC* out,
                                                                  PixelYC* copy) {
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
        words[k] = _mm_or_si128(_mm_shuffle_epi8(eight, masks.m[k][0]), _mm_shuffle_epi8(first, masks.m[k][1]));
        if constexpr (kShift == 0) words[k] = _mm_or_si128(words[k], _mm_shuffle_epi8(second, masks.m[k][2]));
    }
    auto* const to = reinterpret_cast<__m128i*>(out + c);
    for (int k = 0; k < 3; ++k) _mm_storeu_si128(to + k, words[k]);
    if (copy != nullptr) {
        auto* const also = reinterpret_cast<__m128i*>(copy + c);
        for (int k = 0; k < 3; ++k) _mm_storeu_si128(also + k, words[k]);
    }
}

// The pixels of a row up to the last whole eight; returns how many.
template <int kShift, class Lumas>
[[gnu::target("ssse3")]] size_t PixelsOf(const Lumas& lumas, const uint32_t* cb_cr, size_t width, PixelYC* out,
                                         PixelYC* copy) {
    const MaskRegisters masks = MasksOf<kShift>();
    size_t c = 0;
    for (; c + 8 <= width; c += 8) EightPixels<kShift>(masks, lumas.Eight(c), cb_cr, c, out, copy);
    return c;
}

template <class Lumas>
size_t PixelsUpToEights(const Lumas& lumas, const uint32_t* cb_cr, size_t width, int shift_x, PixelYC* out,
                        PixelYC* copy) {
    if (cb_cr == nullptr) return PixelsOf<-1>(lumas, cb_cr, width, out, copy);
    switch (shift_x) {
        case 0: return PixelsOf<0>(lumas, cb_cr, width, out, copy);
        case 1: return PixelsOf<1>(lumas, cb_cr, width, out, copy);
        case 2: return PixelsOf<2>(lumas, cb_cr, width, out, copy);
        default: return 0;
    }
}

// The rest of a row from column c, a multiple of 8, so that it starts at a chroma pair.
const uint32_t* ChromaFrom(const uint32_t* cb_cr, size_t c, int shift_x) {
    return cb_cr != nullptr ? cb_cr + (c >> shift_x) : nullptr;
}

void Pixels(const int16_t* y, const uint32_t* cb_cr, size_t width, int shift_x, PixelYC* out, PixelYC* copy) {
    const size_t c = PixelsUpToEights(ValueLumas{y}, cb_cr, width, shift_x, out, copy);
    plain::Pixels(y + c, ChromaFrom(cb_cr, c, shift_x), width - c, shift_x, out + c, copy != nullptr ? copy + c : nullptr);
}

// 8-bit lumas through a line go straight into the pixels; other rows a
// piece at a time through kValues.
template <auto kValues>
void LumaPixels(const uint8_t* row, int bytes, const SampleScale& scale, const uint32_t* cb_cr, size_t width,
                int shift_x, PixelYC* out, PixelYC* copy) {
    const sse2::Line line(scale.line);
    if (bytes != 1 || !scale.line.exact || line.wide || shift_x > 2) {
        return plain::LumaPixelsInPieces<kValues, Pixels>(row, bytes, scale, cb_cr, width, shift_x, out, copy);
    }
    const size_t c = PixelsUpToEights(SampleLumas{row, &line}, cb_cr, width, shift_x, out, copy);
    int16_t rest[8];
    plain::Values(row + c, bytes, width - c, scale, rest);
    plain::Pixels(rest, ChromaFrom(cb_cr, c, shift_x), width - c, shift_x, out + c, copy != nullptr ? copy + c : nullptr);
}

}  // namespace ssse3

namespace avx2 {

// sse2::Line sixteen lanes at a time: the in-lane unpacks and the pack
// undo each other, so the values come out in order.
struct Line {
    [[gnu::target("avx2")]] explicit Line(const SampleLine& line)
        : offset(_mm256_set1_epi16(static_cast<int16_t>(line.offset))),
          wide(line.multiplier > 65534),
          low(_mm256_broadcastsi128_si256(sse2::FactorPair(wide ? line.multiplier & 0xffff : line.multiplier))),
          high(_mm256_broadcastsi128_si256(sse2::FactorPair(wide ? line.multiplier >> 16 : 0))),
          bias(_mm256_set1_epi32(line.bias)),
          shift(_mm_cvtsi32_si128(line.shift)) {}

    template <bool kWide>
    [[gnu::target("avx2")]] __m256i Eight(__m256i pairs) const {
        __m256i sum = _mm256_add_epi32(_mm256_madd_epi16(pairs, low), bias);
        if constexpr (kWide) sum = _mm256_add_epi32(sum, _mm256_slli_epi32(_mm256_madd_epi16(pairs, high), 16));
        return _mm256_sra_epi32(sum, shift);
    }

    // Sixteen values from sixteen samples widened to 16 bits.
    template <bool kWide>
    [[gnu::target("avx2")]] __m256i Of(__m256i samples) const {
        const __m256i d = _mm256_sub_epi16(samples, offset);
        return _mm256_packs_epi32(Eight<kWide>(_mm256_unpacklo_epi16(d, d)), Eight<kWide>(_mm256_unpackhi_epi16(d, d)));
    }

    __m256i offset;
    bool wide;
    __m256i low;
    __m256i high;
    __m256i bias;
    __m128i shift;
};

template <bool kWide>
[[gnu::target("avx2")]] void LineValues(const uint8_t* row, int bytes, size_t count, const SampleScale& scale,
                                        const Line& line, int16_t* out) {
    size_t i = 0;
    if (bytes == 1) {
        for (; i + 16 <= count; i += 16) {
            const __m256i samples = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i)));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), line.Of<kWide>(samples));
        }
    } else {
        // Words above the bit depth's top take the table's values.
        const __m256i top = _mm256_set1_epi16(static_cast<int16_t>(scale.top));
        for (; i + 16 <= count; i += 16) {
            const __m256i samples = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 2 * i));
            const __m256i above = _mm256_subs_epu16(samples, top);
            if (!_mm256_testz_si256(above, above)) {
                plain::Values(row + 2 * i, bytes, 16, scale, out + i);
                continue;
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), line.Of<kWide>(samples));
        }
    }
    plain::Values(row + i * static_cast<size_t>(bytes), bytes, count - i, scale, out + i);
}

[[gnu::target("avx2")]] void Values(const uint8_t* row, int bytes, size_t count, const SampleScale& scale,
                                    int16_t* out) {
    if (!scale.line.exact) return plain::Values(row, bytes, count, scale, out);
    const Line line(scale.line);
    if (line.wide) return LineValues<true>(row, bytes, count, scale, line, out);
    LineValues<false>(row, bytes, count, scale, line, out);
}

// Lumas sixteen at a time by the line, straight into pixels eight at a
// time; returns how many pixels were made. 16-bit words above the bit
// depth's top take the table's values.
template <int kShift, int kBytes, bool kWide>
[[gnu::target("avx2")]] size_t PixelsFromSamples(const uint8_t* row, const SampleScale& scale, const Line& line,
                                                 const uint32_t* cb_cr, size_t width, PixelYC* out, PixelYC* copy) {
    const ssse3::MaskRegisters masks = ssse3::MasksOf<kShift>();
    const __m256i top = _mm256_set1_epi16(static_cast<int16_t>(scale.top));
    size_t c = 0;
    for (; c + 16 <= width; c += 16) {
        __m256i lumas;
        if constexpr (kBytes == 1) {
            const __m128i samples = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + c));
            lumas = line.Of<kWide>(_mm256_cvtepu8_epi16(samples));
        } else {
            const __m256i samples = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 2 * c));
            const __m256i above = _mm256_subs_epu16(samples, top);
            if (_mm256_testz_si256(above, above)) {
                lumas = line.Of<kWide>(samples);
            } else {
                int16_t values[16];
                plain::Values(row + 2 * c, kBytes, 16, scale, values);
                lumas = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values));
            }
        }
        ssse3::EightPixels<kShift>(masks, _mm256_castsi256_si128(lumas), cb_cr, c, out, copy);
        ssse3::EightPixels<kShift>(masks, _mm256_extracti128_si256(lumas, 1), cb_cr, c + 8, out, copy);
    }
    return c;
}

template <int kShift>
[[gnu::target("avx2")]] size_t PixelsFromSamplesOf(const uint8_t* row, int bytes, const SampleScale& scale,
                                                   const Line& line, const uint32_t* cb_cr, size_t width,
                                                   PixelYC* out, PixelYC* copy) {
    if (bytes == 1) {
        if (line.wide) return PixelsFromSamples<kShift, 1, true>(row, scale, line, cb_cr, width, out, copy);
        return PixelsFromSamples<kShift, 1, false>(row, scale, line, cb_cr, width, out, copy);
    }
    if (line.wide) return PixelsFromSamples<kShift, 2, true>(row, scale, line, cb_cr, width, out, copy);
    return PixelsFromSamples<kShift, 2, false>(row, scale, line, cb_cr, width, out, copy);
}

[[gnu::target("avx2")]] void LumaPixels(const uint8_t* row, int bytes, const SampleScale& scale,
                                        const uint32_t* cb_cr, size_t width, int shift_x, PixelYC* out,
                                        PixelYC* copy) {
    if (!scale.line.exact || shift_x > 2) {
        return plain::LumaPixelsInPieces<Values, ssse3::Pixels>(row, bytes, scale, cb_cr, width, shift_x, out, copy);
    }
    const Line line(scale.line);
    size_t c = 0;
    if (cb_cr == nullptr) {
        c = PixelsFromSamplesOf<-1>(row, bytes, scale, line, cb_cr, width, out, copy);
    } else if (shift_x == 0) {
        c = PixelsFromSamplesOf<0>(row, bytes, scale, line, cb_cr, width, out, copy);
    } else if (shift_x == 1) {
        c = PixelsFromSamplesOf<1>(row, bytes, scale, line, cb_cr, width, out, copy);
    } else {
        c = PixelsFromSamplesOf<2>(row, bytes, scale, line, cb_cr, width, out, copy);
    }
    // Fewer than sixteen left.
    plain::LumaPixelsInPieces<Values, ssse3::Pixels>(row + c * static_cast<size_t>(bytes), bytes, scale,
                                                     ssse3::ChromaFrom(cb_cr, c, shift_x), width - c, shift_x, out + c,
                                                     copy != nullptr ? copy + c : nullptr);
}

}  // namespace avx2


#elif defined(__ARM_NEON)

namespace neon {

// A scale's line in registers, read once for a row (the stores of the
// values could otherwise be taken to change it). d * multiplier + bias is
// within 32 bits, so the 32-bit lanes hold it whole.
struct Line {
    explicit Line(const SampleLine& line)
        : offset(vdupq_n_s16(static_cast<int16_t>(line.offset))),
          multiplier(line.multiplier),
          bias(vdupq_n_s32(line.bias)),
          shift(vdupq_n_s32(-line.shift)) {}

    int16x4_t Four(int16x4_t d) const {
        return vqmovn_s32(vshlq_s32(vmlaq_n_s32(bias, vmovl_s16(d), multiplier), shift));
    }

    // Eight values from eight samples widened to 16 bits.
    int16x8_t Of(uint16x8_t samples) const {
        const int16x8_t d = vsubq_s16(vreinterpretq_s16_u16(samples), offset);
        return vcombine_s16(Four(vget_low_s16(d)), Four(vget_high_s16(d)));
    }

    int16x8_t offset;
    int32_t multiplier;
    int32x4_t bias;
    int32x4_t shift;  // negative: to the right
};

void Values(const uint8_t* row, int bytes, size_t count, const SampleScale& scale, int16_t* out) {
    if (!scale.line.exact) return plain::Values(row, bytes, count, scale, out);
    const Line line(scale.line);
    const uint32_t top = scale.top;
    size_t i = 0;
    if (bytes == 1) {
        for (; i + 16 <= count; i += 16) {
            const uint8x16_t samples = vld1q_u8(row + i);
            vst1q_s16(out + i, line.Of(vmovl_u8(vget_low_u8(samples))));
            vst1q_s16(out + i + 8, line.Of(vmovl_u8(vget_high_u8(samples))));
        }
    } else {
        // Words above the bit depth's top (not valid samples, but possible in
        // a stream) take the table's values.
        for (; i + 8 <= count; i += 8) {
            const uint16x8_t samples = vreinterpretq_u16_u8(vld1q_u8(row + 2 * i));
            if (vmaxvq_u16(samples) > top) {
                plain::Values(row + 2 * i, bytes, 8, scale, out + i);
                continue;
            }
            vst1q_s16(out + i, line.Of(samples));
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

constexpr SampleRowKernels kPlain{"plain", plain::Values, plain::Pairs, plain::Pixels,
                                  plain::LumaPixelsInPieces<plain::Values, plain::Pixels>};
#if defined(__SSE2__)
constexpr SampleRowKernels kSse2{"sse2", sse2::Values, sse2::Pairs, plain::Pixels,
                                 plain::LumaPixelsInPieces<sse2::Values, plain::Pixels>};
constexpr SampleRowKernels kSsse3{"ssse3", sse2::Values, sse2::Pairs, ssse3::Pixels, ssse3::LumaPixels<sse2::Values>};
bool HaveSsse3() { return __builtin_cpu_supports("ssse3"); }
constexpr SampleRowKernels kAvx2{"avx2", avx2::Values, sse2::Pairs, ssse3::Pixels, avx2::LumaPixels};
// The check asks the processor for AVX2 and the system (XGETBV) whether it
// keeps the 256-bit registers' state.
bool HaveAvx2() { return __builtin_cpu_supports("avx2") && HaveSsse3(); }
#elif defined(__ARM_NEON)
constexpr SampleRowKernels kNeon{"neon", neon::Values, neon::Pairs, neon::Pixels,
                                 plain::LumaPixelsInPieces<neon::Values, neon::Pixels>};
#endif

const SampleRowKernels& Chosen() {
#if defined(__SSE2__)
    static const SampleRowKernels& chosen = HaveAvx2() ? kAvx2 : HaveSsse3() ? kSsse3 : kSse2;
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

void LumaPixelRow(const uint8_t* row, int bytes, const SampleScale& scale, const uint32_t* cb_cr, size_t width,
                  int shift_x, PixelYC* out, PixelYC* copy) {
    Chosen().luma_pixels(row, bytes, scale, cb_cr, width, shift_x, out, copy);
}

std::vector<SampleRowKernels> SampleRowKernelSets() {
    std::vector<SampleRowKernels> sets{kPlain};
#if defined(__SSE2__)
    sets.push_back(kSse2);
    if (HaveSsse3()) sets.push_back(kSsse3);
    if (HaveAvx2()) sets.push_back(kAvx2);
#elif defined(__ARM_NEON)
    sets.push_back(kNeon);
#endif
    return sets;
}
