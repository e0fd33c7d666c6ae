/*
 * Sums absolute byte differences over blocks, with the SSE2, NEON or plain form of the kernels
 * chosen at compile time and, in builds that include it, AVX2 chosen at run time. BlockSad is the
 * common base: the row-of-blocks and many-candidates functions hand it the widths that have no
 * kernel of their own, while blocks 16 wide take dedicated kernels. Samples left over at the end
 * of a row go through RowSadPlain in the vector forms too, so the forms agree on the sum. Nothing
 * is kept between calls.
 */
#include "motion/block_sad.h"

#include <algorithm>
#include <cstdlib>

#include "motion/motion_avx2.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__ARM_NEON)
#include <arm_neon.h>
#endif

namespace {

// The bytes are promoted to int before the subtraction, so a negative difference does not wrap: 3
// against 250 gives -247 and adds 247.
uint32_t RowSadPlain(const uint8_t* a, const uint8_t* b, int32_t width) {
    uint32_t sum = 0;
    for (int32_t x = 0; x < width; ++x) sum += static_cast<uint32_t>(std::abs(a[x] - b[x]));
    return sum;
}

}  // namespace

// The total is kept in 32 bits, so 255 * width * height has to fit; a 16 by 16 block reaches at
// most 65280.
uint32_t BlockSadPlain(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* b, ptrdiff_t b_stride,
                       int32_t width, int32_t height) {
    uint32_t sum = 0;
    for (int32_t row = 0; row < height; ++row) sum += RowSadPlain(a + row * a_stride, b + row * b_stride, width);
    return sum;
}

void BlockRowSads(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* b, ptrdiff_t b_stride, int32_t width,
                  int32_t height, int32_t block, uint32_t* sads) {
    // Rounded up so that a cut last block counts: width 40 with blocks of 16 gives 55 / 16 = 3
    // blocks. `block` must not be zero.
    const int32_t blocks = (width + block - 1) / block;
    int32_t i = 0;  // the blocks before it are summed
    if (block == 16) {
        // Whole blocks 16 wide: each block's rows in a register, added
        // across once; several blocks a step with AVX2.
#if defined(ROKINA_MOTION_AVX2)
        if (motion_avx2::Available()) i = motion_avx2::BlockRowSads16(a, a_stride, b, b_stride, width / 16, height, sads);
#endif
        // Goes on from the index the AVX2 kernel returned, or from 0 without it. The bound leaves
        // out a cut last block, whose 16-byte loads would reach past `width`.
        for (; i < width / 16; ++i) sads[i] = BlockSad(a + 16 * i, a_stride, b + 16 * i, b_stride, 16, height);
    }
    // Takes every block when `block` is not 16, else just the cut one: at width 40, i = 2 starts
    // at x = 32 and is min(16, 8) = 8 wide.
    for (; i < blocks; ++i) {
        const int32_t x = i * block;
        sads[i] = BlockSad(a + x, a_stride, b + x, b_stride, std::min(block, width - x), height);
    }
}

#if defined(__SSE2__)

// psadbw sums the absolute differences of eight byte pairs into one 64-bit
// lane; a block of 8-bit samples is at most 2^24 bytes here, so the low 32
// bits of each lane hold the whole sum.
namespace {

// The common case, a whole block 16 wide, two rows a step.
uint32_t Sad16Sse2(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* b, ptrdiff_t b_stride, int32_t height) {
    // Two running sums, one for each row of a step, so that neither addition has to wait for the
    // other; they are joined after the loop.
    __m128i even = _mm_setzero_si128();
    __m128i odd = _mm_setzero_si128();
    int32_t row = 0;
    for (; row + 2 <= height; row += 2, a += 2 * a_stride, b += 2 * b_stride) {
        even = _mm_add_epi64(even, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)),
                                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(b))));
        odd = _mm_add_epi64(odd, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + a_stride)),
                                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + b_stride))));
    }
    // An odd height leaves one row, and a and b already point at it: with height 5 the steps start
    // at rows 0 and 2, and row 4 is added here.
    if (row < height) {
        even = _mm_add_epi64(even, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)),
                                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(b))));
    }
    const __m128i sums = _mm_add_epi64(even, odd);
    // psadbw leaves one sum for each half of the register, so the upper lane is brought down and
    // added to the lower before the low 32 bits are read.
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_add_epi64(sums, _mm_unpackhi_epi64(sums, sums))));
}

// Sad16Sse2 four rows a step, with a look at the sum after each step.
uint32_t Sad16BelowSse2(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* b, ptrdiff_t b_stride, int32_t height,
                        uint32_t limit) {
    __m128i sums = _mm_setzero_si128();
    auto row_sad = [&](int32_t row) {
        return _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + row * a_stride)),
                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + row * b_stride)));
    };
    // Folds the two lanes without changing `sums`, so it can be asked for midway and the summing
    // can go on afterwards.
    auto total = [&] { return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_add_epi64(sums, _mm_unpackhi_epi64(sums, sums)))); };
    int32_t row = 0;
    for (; row + 4 <= height; row += 4) {
        sums = _mm_add_epi64(sums, _mm_add_epi64(_mm_add_epi64(row_sad(row), row_sad(row + 1)),
                                                 _mm_add_epi64(row_sad(row + 2), row_sad(row + 3))));
        // A sum equal to `limit` goes on, since only a larger one may be cut short. With limit
        // 1000 and height 16, 900 after four rows continues and 1300 after eight is returned as it
        // is. After the last full step of a height divisible by four the look is skipped, as the
        // total is returned next anyway.
        if (row + 4 < height && total() > limit) return total();
    }
    // One to three rows remain when the height is not a multiple of four; they are added without
    // another look at the limit.
    for (; row < height; ++row) sums = _mm_add_epi64(sums, row_sad(row));
    return total();
}

}  // namespace

uint32_t BlockSadBelow(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* b, ptrdiff_t b_stride, int32_t width,
                       int32_t height, uint32_t limit) {
    // Other widths ignore `limit` and return the full sum, which still keeps the promise: if it is
    // larger than `limit`, it is a value above `limit`.
    if (width == 16) return Sad16BelowSse2(a, a_stride, b, b_stride, height, limit);
    return BlockSad(a, a_stride, b, b_stride, width, height);
}

// Each row is split into steps of 16, at most one of 8, and single samples: a width of 30 is 16 +
// 8 + 6. No load reaches past `width`, so the block may end at the very end of its buffer.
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
        // Fewer than 16 samples are left here, so one step of 8 is enough. The 8-byte loads clear
        // the upper half of both registers, which therefore adds nothing to the upper lane.
        if (x + 8 <= width) {
            const __m128i va = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + x));
            const __m128i vb = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + x));
            sums = _mm_add_epi64(sums, _mm_sad_epu8(va, vb));
            x += 8;
        }
        if (x < width) tail += RowSadPlain(a + x, b + x, width - x);
    }
    const __m128i high = _mm_unpackhi_epi64(sums, sums);
    // The single samples were summed outside the register and join only here.
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_add_epi64(sums, high))) + tail;
}

namespace {

// BlockSads of a block 16 wide against `N` others, a row a step.
template <int N>
void Sads16Sse2(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* const* b, ptrdiff_t b_stride, int32_t height,
                uint32_t* sads) {
    // One running sum for each candidate; N is a compile-time constant, which gives the array its
    // fixed size.
    __m128i sums[N];
    for (__m128i& sum : sums) sum = _mm_setzero_si128();
    for (int32_t row = 0; row < height; ++row) {
        // Loaded once a row and compared with that row of all N candidates, which share `b_stride`
        // but may start anywhere.
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + row * a_stride));
        for (int k = 0; k < N; ++k) {
            const __m128i other = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b[k] + row * b_stride));
            sums[k] = _mm_add_epi64(sums[k], _mm_sad_epu8(block, other));
        }
    }
    for (int k = 0; k < N; ++k) {
        sads[k] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_add_epi64(sums[k], _mm_unpackhi_epi64(sums[k], sums[k]))));
    }
}

void Sads16(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* const* b, ptrdiff_t b_stride, int32_t height,
            int32_t count, uint32_t* sads) {
#if defined(ROKINA_MOTION_AVX2)
    if (motion_avx2::Available()) return motion_avx2::BlockSads16(a, a_stride, b, b_stride, height, count, sads);
#endif
    // `n` is an integral_constant, so n() is a constant expression and can be a template argument.
    // A count outside 1 to 4 matches no case and would leave `sads` unwritten.
    ForCandidateCount(count, [&](auto n) { Sads16Sse2<n()>(a, a_stride, b, b_stride, height, sads); });
}

}  // namespace

const char* BlockSadKind() {
#if defined(ROKINA_MOTION_AVX2)
    // Asked at run time, so one build can answer differently on different processors.
    if (motion_avx2::Available()) return "avx2";
#endif
    return "sse2";
}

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
            // Two byte differences add up to at most 510, which fits a 16-bit lane, and the next
            // step widens to 32 bits before accumulating.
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
    // Folds four lanes to two, then the pairwise add folds those two to one.
    const uint32x2_t half = vadd_u32(vget_low_u32(sums), vget_high_u32(sums));
    return vget_lane_u32(vpadd_u32(half, half), 0) + tail;
}

// Four rows a step, with a look at the sum after each step.
uint32_t BlockSadBelow(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* b, ptrdiff_t b_stride, int32_t width,
                       int32_t height, uint32_t limit) {
    // The full sum is a valid answer whatever `limit` is, so only blocks 16 wide stop early.
    if (width != 16) return BlockSad(a, a_stride, b, b_stride, width, height);
    uint32x4_t sums = vdupq_n_u32(0);
    auto total = [&] { return vaddvq_u32(sums); };
    int32_t row = 0;
    for (; row < height; ++row, a += a_stride, b += b_stride) {
        sums = vpadalq_u16(sums, vpaddlq_u8(vabdq_u8(vld1q_u8(a), vld1q_u8(b))));
        // True after rows 3, 7, 11 and so on, except the block's last row, where the total is
        // returned anyway.
        if ((row & 3) == 3 && row + 1 < height && total() > limit) return total();
    }
    return total();
}

namespace {

// BlockSads of a block 16 wide against `N` others, a row a step.
template <int N>
void Sads16Neon(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* const* b, ptrdiff_t b_stride, int32_t height,
                uint32_t* sads) {
    uint32x4_t sums[N];
    for (uint32x4_t& sum : sums) sum = vdupq_n_u32(0);
    for (int32_t row = 0; row < height; ++row) {
        const uint8x16_t block = vld1q_u8(a + row * a_stride);
        for (int k = 0; k < N; ++k) {
            // Each candidate's row is widened from bytes to 16 and then 32 bits as it is added to
            // that candidate's own four lanes.
            sums[k] = vpadalq_u16(sums[k], vpaddlq_u8(vabdq_u8(block, vld1q_u8(b[k] + row * b_stride))));
        }
    }
    for (int k = 0; k < N; ++k) sads[k] = vaddvq_u32(sums[k]);
}

void Sads16(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* const* b, ptrdiff_t b_stride, int32_t height,
            int32_t count, uint32_t* sads) {
    ForCandidateCount(count, [&](auto n) { Sads16Neon<n()>(a, a_stride, b, b_stride, height, sads); });
}

}  // namespace

const char* BlockSadKind() { return "neon"; }

#else

uint32_t BlockSad(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* b, ptrdiff_t b_stride,
                  int32_t width, int32_t height) {
    return BlockSadPlain(a, a_stride, b, b_stride, width, height);
}

uint32_t BlockSadBelow(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* b, ptrdiff_t b_stride, int32_t width,
                       int32_t height, uint32_t limit) {
    uint32_t sum = 0;
    // The limit is tested before each row, so the sum returned early includes the whole row that
    // took it above `limit`; a sum equal to it goes on.
    for (int32_t row = 0; row < height && sum <= limit; ++row) {
        sum += RowSadPlain(a + row * a_stride, b + row * b_stride, width);
    }
    return sum;
}

const char* BlockSadKind() { return "plain"; }

#endif

void BlockSadsPlain(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* const* b, ptrdiff_t b_stride, int32_t width,
                    int32_t height, int32_t count, uint32_t* sads) {
    for (int32_t k = 0; k < count; ++k) sads[k] = BlockSadPlain(a, a_stride, b[k], b_stride, width, height);
}

void BlockSads(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* const* b, ptrdiff_t b_stride, int32_t width,
               int32_t height, int32_t count, uint32_t* sads) {
#if defined(__SSE2__) || defined(__ARM_NEON)
    if (width == 16) {
        // Four at a time: the block's rows are read once for them all.
        for (; count > 4; count -= 4, b += 4, sads += 4) Sads16(a, a_stride, b, b_stride, height, 4, sads);
        // The loop stops at four rather than running down to zero, so a positive count leaves 1 to
        // 4 here, the range the kernels exist for: 9 candidates go as 4, 4 and 1, and 8 as 4 and
        // 4.
        return Sads16(a, a_stride, b, b_stride, height, count, sads);
    }
#endif
    for (int32_t k = 0; k < count; ++k) sads[k] = BlockSad(a, a_stride, b[k], b_stride, width, height);
}
