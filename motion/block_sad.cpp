#include "motion/block_sad.h"

#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__ARM_NEON)
#include <arm_neon.h>
#endif

namespace {

uint32_t RowSadPlain(const uint8_t* a, const uint8_t* b, int32_t width) {
    uint32_t sum = 0;
    for (int32_t x = 0; x < width; ++x) sum += static_cast<uint32_t>(std::abs(a[x] - b[x]));
    return sum;
}

}  // namespace

uint32_t BlockSadPlain(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* b, ptrdiff_t b_stride,
                       int32_t width, int32_t height) {
    uint32_t sum = 0;
    for (int32_t row = 0; row < height; ++row) sum += RowSadPlain(a + row * a_stride, b + row * b_stride, width);
    return sum;
}

#if defined(__SSE2__)

// psadbw sums the absolute differences of eight byte pairs into one 64-bit
// lane; a block of 8-bit samples is at most 2^24 bytes here, so the low 32
// bits of each lane hold the whole sum.
namespace {

// The common case, a whole block 16 wide, two rows a step.
uint32_t Sad16Sse2(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* b, ptrdiff_t b_stride, int32_t height) {
    __m128i even = _mm_setzero_si128();
    __m128i odd = _mm_setzero_si128();
    int32_t row = 0;
    for (; row + 2 <= height; row += 2, a += 2 * a_stride, b += 2 * b_stride) {
        even = _mm_add_epi64(even, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)),
                                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(b))));
        odd = _mm_add_epi64(odd, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + a_stride)),
                                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + b_stride))));
    }
    if (row < height) {
        even = _mm_add_epi64(even, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)),
                                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(b))));
    }
    const __m128i sums = _mm_add_epi64(even, odd);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_add_epi64(sums, _mm_unpackhi_epi64(sums, sums))));
}

}  // namespace

uint32_t BlockSad(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* b, ptrdiff_t b_stride,
                  int32_t width, int32_t height) {
    if (width == 16) return Sad16Sse2(a, a_stride, b, b_stride, height);
    __m128i sums = _mm_setzero_si128();
    uint32_t tail = 0;
    for (int32_t row = 0; row < height; ++row, a += a_stride, b += b_stride) {
        int32_t x = 0;
        for (; x + 16 <= width; x += 16) {
            const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
            const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
            sums = _mm_add_epi64(sums, _mm_sad_epu8(va, vb));
        }
        if (x + 8 <= width) {
            const __m128i va = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + x));
            const __m128i vb = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + x));
            sums = _mm_add_epi64(sums, _mm_sad_epu8(va, vb));
            x += 8;
        }
        if (x < width) tail += RowSadPlain(a + x, b + x, width - x);
    }
    const __m128i high = _mm_unpackhi_epi64(sums, sums);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_add_epi64(sums, high))) + tail;
}

const char* BlockSadKind() { return "sse2"; }

#elif defined(__ARM_NEON)

// vabd gives the byte differences, vpaddl adds neighbouring pairs of them
// into 16-bit lanes and vpadal those pairs into the four 32-bit sums.
uint32_t BlockSad(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* b, ptrdiff_t b_stride,
                  int32_t width, int32_t height) {
    uint32x4_t sums = vdupq_n_u32(0);
    uint32_t tail = 0;
    for (int32_t row = 0; row < height; ++row, a += a_stride, b += b_stride) {
        int32_t x = 0;
        for (; x + 16 <= width; x += 16) {
            const uint16x8_t pairs = vpaddlq_u8(vabdq_u8(vld1q_u8(a + x), vld1q_u8(b + x)));
            sums = vpadalq_u16(sums, pairs);
        }
        if (x + 8 <= width) {
            const uint16x4_t pairs = vpaddl_u8(vabd_u8(vld1_u8(a + x), vld1_u8(b + x)));
            sums = vaddq_u32(sums, vmovl_u16(pairs));
            x += 8;
        }
        if (x < width) tail += RowSadPlain(a + x, b + x, width - x);
    }
    const uint32x2_t half = vadd_u32(vget_low_u32(sums), vget_high_u32(sums));
    return vget_lane_u32(vpadd_u32(half, half), 0) + tail;
}

const char* BlockSadKind() { return "neon"; }

#else

uint32_t BlockSad(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* b, ptrdiff_t b_stride,
                  int32_t width, int32_t height) {
    return BlockSadPlain(a, a_stride, b, b_stride, width, height);
}

const char* BlockSadKind() { return "plain"; }

#endif
