// Everything in this file is compiled for AVX2 and reached only through the
// run-time check of motion_avx2::Available().
#include "motion/motion_avx2.h"

#if defined(ROKINA_MOTION_AVX2)
#pragma GCC push_options
#pragma GCC target("avx2")
#include <immintrin.h>

#include <algorithm>

namespace motion_avx2 {

bool Available() { return __builtin_cpu_supports("avx2"); }

namespace {

// Eight samples as 32-bit lanes through the map's arithmetic, before the clamp.
__m256i EightLinear(__m256i samples, __m256i cap, __m256i scale, __m256i offset, __m128i shift) {
    const __m256i t = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_min_epi32(samples, cap), scale), offset);
    return _mm256_sra_epi32(t, shift);
}

// Sixteen samples a step (each the median of three rows' with kMedian):
// widened to 32 bits, min, multiply, add and shift there, then packed back
// with the saturation that is the clamp to 0 ... 255.
template <bool kMedian>
void MapRow(const uint8_t* above, const uint8_t* row, const uint8_t* below, int bytes, const SearchLumaMap& map,
            int32_t width, uint8_t* out) {
    const __m256i cap = _mm256_set1_epi32(map.cap);
    const __m256i scale = _mm256_set1_epi32(map.scale);
    const __m256i offset = _mm256_set1_epi32(map.offset);
    const __m128i shift = _mm_cvtsi32_si128(map.shift);
    auto load = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    int32_t x = 0;
    for (; x + 16 <= width; x += 16) {
        __m256i low;
        __m256i high;
        if (bytes == 1) {
            __m128i samples = load(row + x);
            if (kMedian) {
                const __m128i a = load(above + x);
                const __m128i c = load(below + x);
                samples = _mm_max_epu8(_mm_min_epu8(a, samples), _mm_min_epu8(_mm_max_epu8(a, samples), c));
            }
            low = _mm256_cvtepu8_epi32(samples);
            high = _mm256_cvtepu8_epi32(_mm_srli_si128(samples, 8));
        } else {
            __m256i samples = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 2 * x));
            if (kMedian) {
                const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(above + 2 * x));
                const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(below + 2 * x));
                samples = _mm256_max_epu16(_mm256_min_epu16(a, samples),
                                           _mm256_min_epu16(_mm256_max_epu16(a, samples), c));
            }
            low = _mm256_cvtepu16_epi32(_mm256_castsi256_si128(samples));
            high = _mm256_cvtepu16_epi32(_mm256_extracti128_si256(samples, 1));
        }
        // packs_epi32 packs within each 128-bit half; the permute puts the
        // sixteen values back in order before packus takes them to bytes.
        const __m256i values = _mm256_permute4x64_epi64(
            _mm256_packs_epi32(EightLinear(low, cap, scale, offset, shift), EightLinear(high, cap, scale, offset, shift)),
            0xD8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_packus_epi16(_mm256_castsi256_si128(values), _mm256_extracti128_si256(values, 1)));
    }
    FinishSampleLumaRow(kMedian, above, row, below, bytes, map, width, x, out);
}

}  // namespace

void SampleLumaRow(const uint8_t* row, int bytes, const SearchLumaMap& map, int32_t width, uint8_t* out) {
    MapRow<false>(nullptr, row, nullptr, bytes, map, width, out);
}

void MedianSampleLumaRow(const uint8_t* above, const uint8_t* row, const uint8_t* below, int bytes,
                         const SearchLumaMap& map, int32_t width, uint8_t* out) {
    MapRow<true>(above, row, below, bytes, map, width, out);
}

namespace {

__m256i Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

// psadbw's four 64-bit sums: the low two are the first block's, the high two the second's.
void StorePair(__m256i sums, uint32_t* sads) {
    const __m256i pairs = _mm256_add_epi64(sums, _mm256_srli_si256(sums, 8));
    sads[0] = static_cast<uint32_t>(_mm256_cvtsi256_si32(pairs));
    sads[1] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm256_extracti128_si256(pairs, 1)));
}

}  // namespace

// Two blocks a step, row by row across the whole row of blocks so that the
// reads stay in two streams (the planes come from memory here), each pair's
// sums kept in a register's worth of memory and added across once at the end.
int32_t BlockRowSads16(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* b, ptrdiff_t b_stride, int32_t blocks,
                       int32_t height, uint32_t* sads) {
    constexpr int32_t kPairs = 64;  // pairs of blocks a sweep: 2048 samples
    alignas(32) __m256i sums[kPairs];
    const int32_t pairs = blocks / 2;
    for (int32_t first = 0; first < pairs; first += kPairs) {
        const int32_t count = std::min(kPairs, pairs - first);
        for (int32_t j = 0; j < count; ++j) sums[j] = _mm256_setzero_si256();
        const uint8_t* pa = a + 32 * first;
        const uint8_t* pb = b + 32 * first;
        for (int32_t row = 0; row < height; ++row, pa += a_stride, pb += b_stride) {
            for (int32_t j = 0; j < count; ++j) {
                sums[j] = _mm256_add_epi64(sums[j], _mm256_sad_epu8(Load(pa + 32 * j), Load(pb + 32 * j)));
            }
        }
        for (int32_t j = 0; j < count; ++j) StorePair(sums[j], sads + 2 * (first + j));
    }
    return 2 * pairs;
}

namespace {

// Two rows of 16 samples, one in each half.
__m256i TwoRows(const uint8_t* p, ptrdiff_t stride) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + stride)), 1);
}

uint32_t Total(__m256i sums) {
    const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_add_epi64(half, _mm_unpackhi_epi64(half, half))));
}

// The mean of each pair of neighbouring samples of 32 in the mean of two rows, as 16-bit lanes.
__m256i HalvedPairs(const uint8_t* top, const uint8_t* bottom) {
    const __m256i rows = _mm256_avg_epu8(Load(top), Load(bottom));
    return _mm256_avg_epu16(_mm256_and_si256(rows, _mm256_set1_epi16(0x00FF)), _mm256_srli_epi16(rows, 8));
}

}  // namespace

namespace {

template <int N>
void Sads16(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* const* b, ptrdiff_t b_stride, int32_t height,
            uint32_t* sads) {
    __m256i sums[N];
    const uint8_t* others[N];
    for (int k = 0; k < N; ++k) {
        sums[k] = _mm256_setzero_si256();
        others[k] = b[k];
    }
    int32_t row = 0;
    for (; row + 2 <= height; row += 2) {
        const __m256i block = TwoRows(a, a_stride);
        a += 2 * a_stride;
        for (int k = 0; k < N; ++k) {
            sums[k] = _mm256_add_epi64(sums[k], _mm256_sad_epu8(block, TwoRows(others[k], b_stride)));
            others[k] += 2 * b_stride;
        }
    }
    if (row < height) {
        // One row left, in the low halves; the high ones stay zero.
        const __m256i block = _mm256_zextsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)));
        for (int k = 0; k < N; ++k) {
            const __m256i other = _mm256_zextsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(others[k])));
            sums[k] = _mm256_add_epi64(sums[k], _mm256_sad_epu8(block, other));
        }
    }
    for (int k = 0; k < N; ++k) sads[k] = Total(sums[k]);
}

}  // namespace

// The block's two rows loaded once a step for all the others.
void BlockSads16(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* const* b, ptrdiff_t b_stride, int32_t height,
                 int32_t count, uint32_t* sads) {
    // A switch of its own rather than ForCandidateCount, whose lambda would
    // not be inlined across the change of target.
    switch (count) {
        case 1: return Sads16<1>(a, a_stride, b, b_stride, height, sads);
        case 2: return Sads16<2>(a, a_stride, b, b_stride, height, sads);
        case 3: return Sads16<3>(a, a_stride, b, b_stride, height, sads);
        case 4: return Sads16<4>(a, a_stride, b, b_stride, height, sads);
        default: return;
    }
}

int32_t HalveRow(const uint8_t* top, const uint8_t* bottom, int32_t width, uint8_t* out) {
    int32_t x = 0;
    for (; x + 32 <= width; x += 32) {
        // packus packs within each 128-bit half; the permute puts them in order.
        const __m256i packed = _mm256_packus_epi16(HalvedPairs(top + 2 * x, bottom + 2 * x),
                                                   HalvedPairs(top + 2 * x + 32, bottom + 2 * x + 32));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_permute4x64_epi64(packed, 0xD8));
    }
    return x;
}

}  // namespace motion_avx2

#pragma GCC pop_options
#endif
