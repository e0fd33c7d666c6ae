/*
 * Rows of pixels or raw samples become rows of 8-bit search luma here, and rows of that luma are
 * despiked by a median of three or halved in size. MakeSearchLumaMap tabulates the luma of each
 * sample value, and FitSearchLuma then looks for a clamped multiply, add and shift that reproduces
 * the table. SampleLumaRow and MedianSampleLumaRow use that arithmetic in vectors where the map is
 * linear and the processor has a form for it, and look samples up in the table otherwise. The
 * vector loops take whole steps and leave the rest of the row to the plain forms, so both must
 * agree to the byte. The row functions keep no state between calls.
 */
#include "motion/luma_rows.h"

#include <algorithm>
#include <cstring>

#include "motion/motion_avx2.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#include <tmmintrin.h>
#elif defined(__ARM_NEON)
#include <arm_neon.h>
#endif

namespace {

// One bound of the fit: t(sample) >= at_least, or t(sample) <= at_most.
struct Bound {
    int64_t sample;
    // True for a lower bound (t at least `value`), false for an upper one (t at most `value`).
    bool lower;
    int64_t value;
};

// The bounds on t = sample x scale + offset that give `map->table` through
// t >> shift, with every sample above `cap` taken as `cap`: within a run of
// samples of one value only its first and last matter (t rises with the
// sample), and of the run of 0 only its last (its first may go below 0).
std::vector<Bound> BoundsOf(const std::vector<uint8_t>& table, int32_t cap, int32_t shift) {
    // t >> shift equals v exactly when t lies from v << shift to ((v + 1) << shift) - 1: for v =
    // 16 at shift 2, from 64 to 67.
    std::vector<Bound> bounds;
    int32_t first = 0;
    for (int32_t s = 0; s <= cap; ++s) {
        // The test of s < cap comes first: it closes the last run at `cap`, even if the table goes
        // on with the same value, and keeps s + 1 inside the table.
        if (s < cap && table[static_cast<size_t>(s) + 1] == table[static_cast<size_t>(s)]) continue;
        const int64_t v = table[static_cast<size_t>(s)];
        if (v > 0) bounds.push_back({first, true, v << shift});
        // A run of 255 gets no upper bound, since the clamp brings anything larger back to 255.
        if (v < 255) bounds.push_back({s, false, ((v + 1) << shift) - 1});
        first = s + 1;
    }
    return bounds;
}

// C++ division drops the fraction towards zero, so an inexact quotient of unlike signs is one too
// high: -7 / 2 gives -3, and this gives -4. Negating both the dividend and the result turns it
// into a ceiling.
int64_t FloorDivide(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

}  // namespace

// For the table 0, 0, 1, 1 the cap is 3. At shift 0 the scale would have to be at least 1 and at
// most 0, so nothing fits; at shift 1 the bounds t(1) <= 1, t(2) >= 2 and t(3) <= 3 leave scale 1
// and offset 0, which is sample >> 1.
void FitSearchLuma(SearchLumaMap* map) {
    const std::vector<uint8_t>& table = map->table;
    // Cleared first, so that each early return below leaves a map that is read through its table.
    map->linear = false;
    if (table.empty() || table.size() > 65536) return;
    for (size_t s = 1; s < table.size(); ++s) {
        if (table[s] < table[s - 1]) return;
    }
    // The table does not fall, so from its first 255 on every entry is 255 and those samples can
    // share one value of t. Without a 255 the cap is the last index.
    const auto white = std::find(table.begin(), table.end(), uint8_t{255});
    const int32_t cap = static_cast<int32_t>((white == table.end() ? table.end() - 1 : white) - table.begin());
    // A scale and offset that meet every bound at `shift`, where there are.
    auto fit = [&](int32_t shift, int64_t* scale, int64_t* offset) {
        const std::vector<Bound> bounds = BoundsOf(table, cap, shift);
        // A scale has an offset between the bounds where every lower bound
        // lies at or below every upper one, each taken back to sample 0.
        int64_t least = 0;
        int64_t most = int64_t{1} << 40;  // no cap here, so that a larger shift always fits too
        for (const Bound& low : bounds) {
            // Subtracting an upper bound from a lower one removes the offset and leaves apart x
            // scale >= room. A positive `apart` gives a least scale, rounded up; a negative one
            // turns the inequality round and gives a greatest scale, rounded down. Where `apart`
            // is 0 both bounds belong to a run of one sample, and any scale will do.
            if (!low.lower) continue;
            for (const Bound& high : bounds) {
                if (high.lower) continue;
                const int64_t apart = low.sample - high.sample;
                const int64_t room = low.value - high.value;
                if (apart > 0) least = std::max(least, -FloorDivide(-room, apart));
                if (apart < 0) most = std::min(most, FloorDivide(room, apart));
            }
        }
        if (least > most) return false;
        *scale = least;  // the smallest keeps the products smallest
        // The starting limits stand for "no bound yet", far enough from the ends of the type. A
        // table of zeros has no lower bound, so `lowest` keeps its start value and the offset is
        // then taken from `highest`, at most 0.
        int64_t lowest = INT64_MIN / 4;
        int64_t highest = INT64_MAX / 4;
        for (const Bound& b : bounds) {
            if (b.lower) lowest = std::max(lowest, b.value - b.sample * *scale);
            else highest = std::min(highest, b.value - b.sample * *scale);
        }
        if (lowest > highest) return false;
        *offset = lowest == INT64_MIN / 4 ? std::min<int64_t>(highest, 0) : lowest;
        return true;
    };
    // The smallest shift that fits, found by halving: where one fits, every
    // larger one does too (twice the scale and offset).
    int64_t scale = 0;
    int64_t offset = 0;
    constexpr int32_t kMostShift = 30;
    // The largest shift is tried first: if it fails, no smaller one can fit, and the table stays
    // in use.
    if (!fit(kMostShift, &scale, &offset)) return;
    // Throughout the search `high` fits and `low` does not. For the table 0, 0, 1, 1 the trials
    // are 14, 6, 2, 0 and 1, ending with `high` at 1.
    int32_t low = -1;  // does not fit (or below the range)
    int32_t high = kMostShift;
    while (high - low > 1) {
        const int32_t middle = (low + high) / 2;
        if (fit(middle, &scale, &offset)) high = middle;
        else low = middle;
    }
    // The last trial may have been a shift that failed, so the scale and offset are worked out
    // again for the one chosen.
    fit(high, &scale, &offset);
    // The vector forms work in 32-bit lanes. As the scale is never negative, t is least at sample
    // 0, where it is the offset, and greatest at `cap`, so these two ends cover the whole range.
    if (scale > INT32_MAX || offset < INT32_MIN || int64_t{cap} * scale + offset > INT32_MAX) return;
    map->cap = cap;
    map->scale = static_cast<int32_t>(scale);
    map->offset = static_cast<int32_t>(offset);
    map->shift = high;
    // The arithmetic is compared with the table entry by entry, samples above the cap included,
    // before the vector forms may rely on it.
    for (size_t s = 0; s < table.size(); ++s) {
        if (map->Linear(static_cast<uint32_t>(s)) != table[s]) return;
    }
    map->linear = true;
}

SearchLumaMap MakeSearchLumaMap(const std::vector<int16_t>& to_yc) {
    SearchLumaMap map;
    map.table.resize(to_yc.size());
    for (size_t i = 0; i < to_yc.size(); ++i) map.table[i] = SearchLuma(to_yc[i]);
    FitSearchLuma(&map);
    return map;
}

// Look-ups are not range-checked: the table needs an entry for every sample value that the row can
// hold.
void SampleLumaRowPlain(const uint8_t* row, int bytes, const SearchLumaMap& map, int32_t width, uint8_t* out) {
    const uint8_t* table = map.table.data();
    if (bytes == 1) {
        // Eight samples read and eight values written as one word each.
        int32_t x = 0;
        for (; x + 8 <= width; x += 8) {
            uint64_t samples;
            std::memcpy(&samples, row + x, sizeof samples);
            uint64_t values = 0;
            // Sample i of the word goes back to the same byte position in `values`, so the order
            // is kept whichever way the processor stores its words.
            for (int i = 0; i < 8; ++i) values |= uint64_t{table[(samples >> (8 * i)) & 0xFF]} << (8 * i);
            std::memcpy(out + x, &values, sizeof values);
        }
        for (; x < width; ++x) out[x] = table[row[x]];
        return;
    }
    // The two bytes are joined low byte first by hand, so the result does not depend on the
    // processor's byte order: 0x34, 0x12 is sample 0x1234.
    for (int32_t x = 0; x < width; ++x) out[x] = table[row[2 * x] | (row[2 * x + 1] << 8)];
}

namespace {

uint32_t Sample(const uint8_t* row, int bytes, int32_t x) {
    return bytes == 1 ? row[x] : uint32_t{row[2 * x]} | (uint32_t{row[2 * x + 1]} << 8);
}

}  // namespace

void MedianSampleLumaRowPlain(const uint8_t* above, const uint8_t* row, const uint8_t* below, int bytes,
                              const SearchLumaMap& map, int32_t width, uint8_t* out) {
    for (int32_t x = 0; x < width; ++x) {
        const uint32_t a = Sample(above, bytes, x);
        const uint32_t b = Sample(row, bytes, x);
        // The median is taken on the raw samples, so one look-up does for three rows. With 50
        // above, 900 in the row and 60 below it is max(50, min(900, 60)) = 60.
        out[x] = map.table[std::max(std::min(a, b), std::min(std::max(a, b), Sample(below, bytes, x)))];
    }
}

void LumaRowPlain(const PixelYC* row, int32_t width, uint8_t* out) {
    for (int32_t x = 0; x < width; ++x) out[x] = SearchLuma(row[x].y);
}

void MedianRowPlain(const uint8_t* above, const uint8_t* middle, const uint8_t* below, int32_t width, uint8_t* out) {
    for (int32_t x = 0; x < width; ++x) {
        const uint8_t a = above[x];
        const uint8_t b = middle[x];
        out[x] = std::max(std::min(a, b), std::min(std::max(a, b), below[x]));
    }
}

void HalveRowPlain(const uint8_t* top, const uint8_t* bottom, int32_t width, uint8_t* out) {
    for (int32_t x = 0; x < width; ++x) {
        // Rows are averaged before columns because the rounding depends on the order: top 1, 1
        // over bottom 2, 0 gives 2 and 1, then 2, while columns first would give 1 and 1, then 1.
        // The vector forms keep the same order.
        const int32_t left = (top[2 * x] + bottom[2 * x] + 1) >> 1;
        const int32_t right = (top[2 * x + 1] + bottom[2 * x + 1] + 1) >> 1;
        out[x] = static_cast<uint8_t>((left + right + 1) >> 1);
    }
}

#if defined(__SSE2__)

namespace {

// Eight pixels' lumas in order, from the three registers they fill: each
// register's lumas moved to their places by pshufb.
[[gnu::target("ssse3")]] __m128i EightLumas(const PixelYC* pixels) {
    // A pixel takes 6 bytes with its luma in the first two, so eight pixels fill 48 bytes and
    // pixel i's luma starts at byte 6i: pixel 3's at 18, which is byte 2 of the second register.
    // An index of -1 writes zero, which lets the three parts be joined by OR.
    const auto* p = reinterpret_cast<const __m128i*>(pixels);
    const __m128i take0 = _mm_setr_epi8(0, 1, 6, 7, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i take1 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 2, 3, 8, 9, 14, 15, -1, -1, -1, -1);
    const __m128i take2 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 4, 5, 10, 11);
    const __m128i lumas = _mm_or_si128(_mm_shuffle_epi8(_mm_loadu_si128(p), take0),
                                       _mm_or_si128(_mm_shuffle_epi8(_mm_loadu_si128(p + 1), take1),
                                                    _mm_shuffle_epi8(_mm_loadu_si128(p + 2), take2)));
    // y >> 4, then packus clamps to 0 ... 255.
    return _mm_srai_epi16(lumas, 4);
}

[[gnu::target("ssse3")]] void LumaRowSsse3(const PixelYC* row, int32_t width, uint8_t* out) {
    int32_t x = 0;
    for (; x + 16 <= width; x += 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_packus_epi16(EightLumas(row + x), EightLumas(row + x + 8)));
    }
    LumaRowPlain(row + x, width - x, out + x);
}

// Asked at run time, since the build itself may assume no more than SSE2.
bool HaveSsse3() { return __builtin_cpu_supports("ssse3"); }

__m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

}  // namespace

void LumaRow(const PixelYC* row, int32_t width, uint8_t* out) {
    if (HaveSsse3()) return LumaRowSsse3(row, width, out);
    LumaRowPlain(row, width, out);
}

void MedianRow(const uint8_t* above, const uint8_t* middle, const uint8_t* below, int32_t width, uint8_t* out) {
    int32_t x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i a = Load(above + x);
        const __m128i b = Load(middle + x);
        const __m128i median =
            _mm_max_epu8(_mm_min_epu8(a, b), _mm_min_epu8(_mm_max_epu8(a, b), Load(below + x)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), median);
    }
    MedianRowPlain(above + x, middle + x, below + x, width - x, out + x);
}

void HalveRow(const uint8_t* top, const uint8_t* bottom, int32_t width, uint8_t* out) {
#if defined(ROKINA_MOTION_AVX2)
    // The AVX2 form does whole steps of 32 and returns how many output samples it wrote; the
    // inputs advance by twice that. A width of 50 is split into 32 here, 16 in the SSE2 loop and 2
    // in the plain form.
    if (motion_avx2::Available()) {
        const int32_t done = motion_avx2::HalveRow(top, bottom, width, out);
        top += 2 * done;
        bottom += 2 * done;
        out += done;
        width -= done;
    }
#endif
    const __m128i low_bytes = _mm_set1_epi16(0x00FF);
    // The mean of each pair of neighbouring samples of 16, as 16-bit lanes.
    auto pairs = [&](const uint8_t* t, const uint8_t* b) {
        // The mask and the shift by 8 part the even samples from the odd ones, so that each lane
        // averages a left and a right neighbour after the rows have been averaged.
        const __m128i rows = _mm_avg_epu8(Load(t), Load(b));
        return _mm_avg_epu16(_mm_and_si128(rows, low_bytes), _mm_srli_epi16(rows, 8));
    };
    int32_t x = 0;
    for (; x + 16 <= width; x += 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_packus_epi16(pairs(top + 2 * x, bottom + 2 * x), pairs(top + 2 * x + 16, bottom + 2 * x + 16)));
    }
    HalveRowPlain(top + 2 * x, bottom + 2 * x, width - x, out + x);
}

void SampleLumaRow(const uint8_t* row, int bytes, const SearchLumaMap& map, int32_t width, uint8_t* out) {
#if defined(ROKINA_MOTION_AVX2)
    // The AVX2 form does not look at `linear` itself, so the check has to be made here: without a
    // fit the cap, scale, offset and shift mean nothing.
    if (map.linear && motion_avx2::Available()) return motion_avx2::SampleLumaRow(row, bytes, map, width, out);
#endif
    SampleLumaRowPlain(row, bytes, map, width, out);
}

void MedianSampleLumaRow(const uint8_t* above, const uint8_t* row, const uint8_t* below, int bytes,
                         const SearchLumaMap& map, int32_t width, uint8_t* out) {
#if defined(ROKINA_MOTION_AVX2)
    if (map.linear && motion_avx2::Available()) {
        return motion_avx2::MedianSampleLumaRow(above, row, below, bytes, map, width, out);
    }
#endif
    MedianSampleLumaRowPlain(above, row, below, bytes, map, width, out);
}

const char* LumaRowsKind() {
#if defined(ROKINA_MOTION_AVX2)
    if (motion_avx2::Available()) return "avx2";
#endif
    return HaveSsse3() ? "ssse3" : "sse2";
}
const char* SampleLumaRowKind() {
#if defined(ROKINA_MOTION_AVX2)
    if (motion_avx2::Available()) return "avx2";
#endif
    // Raw samples have no SSE2 or SSSE3 form, so without AVX2 they go through the table.
    return "plain";
}

#elif defined(__ARM_NEON)

void LumaRow(const PixelYC* row, int32_t width, uint8_t* out) {
    int32_t x = 0;
    for (; x + 8 <= width; x += 8) {
        // vld3 parts the components; vqshrun shifts and clamps to 0 ... 255.
        const int16x8x3_t pixels = vld3q_s16(reinterpret_cast<const int16_t*>(row + x));
        vst1_u8(out + x, vqshrun_n_s16(pixels.val[0], 4));
    }
    LumaRowPlain(row + x, width - x, out + x);
}

void MedianRow(const uint8_t* above, const uint8_t* middle, const uint8_t* below, int32_t width, uint8_t* out) {
    int32_t x = 0;
    for (; x + 16 <= width; x += 16) {
        const uint8x16_t a = vld1q_u8(above + x);
        const uint8x16_t b = vld1q_u8(middle + x);
        vst1q_u8(out + x, vmaxq_u8(vminq_u8(a, b), vminq_u8(vmaxq_u8(a, b), vld1q_u8(below + x))));
    }
    MedianRowPlain(above + x, middle + x, below + x, width - x, out + x);
}

void HalveRow(const uint8_t* top, const uint8_t* bottom, int32_t width, uint8_t* out) {
    int32_t x = 0;
    for (; x + 16 <= width; x += 16) {
        // vld2 parts even and odd samples; vrhadd rounds up as pavgb does.
        const uint8x16x2_t t = vld2q_u8(top + 2 * x);
        const uint8x16x2_t b = vld2q_u8(bottom + 2 * x);
        vst1q_u8(out + x, vrhaddq_u8(vrhaddq_u8(t.val[0], b.val[0]), vrhaddq_u8(t.val[1], b.val[1])));
    }
    HalveRowPlain(top + 2 * x, bottom + 2 * x, width - x, out + x);
}

namespace {

// Eight samples a step (each the median of three rows' with kMedian): min,
// multiply, add and shift in 32-bit lanes, then narrowed with the saturation
// that is the clamp to 0 ... 255.
template <bool kMedian>
void MapRow(const uint8_t* above, const uint8_t* row, const uint8_t* below, int bytes, const SearchLumaMap& map,
            int32_t width, uint8_t* out) {
    // The cap fits 16 bits because the fit refuses tables of more than 65536 entries.
    const uint16x8_t cap = vdupq_n_u16(static_cast<uint16_t>(map.cap));
    const int32x4_t scale = vdupq_n_s32(map.scale);
    const int32x4_t offset = vdupq_n_s32(map.offset);
    const int32x4_t shift = vdupq_n_s32(-map.shift);  // a negative count shifts right
    auto four = [&](uint16x4_t samples) {
        const int32x4_t t = vmlaq_s32(offset, vreinterpretq_s32_u32(vmovl_u16(samples)), scale);
        // Saturating to 16 bits here and to unsigned 8 bits later amounts to one clamp: 70000
        // becomes 32767 and then 255, while -5 stays -5 and then becomes 0.
        return vqmovn_s32(vshlq_s32(t, shift));
    };
    auto load = [bytes](const uint8_t* p, int32_t x) {
        return bytes == 1 ? vmovl_u8(vld1_u8(p + x)) : vreinterpretq_u16_u8(vld1q_u8(p + 2 * x));  // little-endian
    };
    int32_t x = 0;
    for (; x + 8 <= width; x += 8) {
        uint16x8_t samples = load(row, x);
        // `above` and `below` are null in the form without the median, so they may be loaded in
        // this branch only.
        if (kMedian) {
            const uint16x8_t a = load(above, x);
            samples = vmaxq_u16(vminq_u16(a, samples), vminq_u16(vmaxq_u16(a, samples), load(below, x)));
        }
        samples = vminq_u16(samples, cap);
        vst1_u8(out + x, vqmovun_s16(vcombine_s16(four(vget_low_u16(samples)), four(vget_high_u16(samples)))));
    }
    FinishSampleLumaRow(kMedian, above, row, below, bytes, map, width, x, out);
}

}  // namespace

void SampleLumaRow(const uint8_t* row, int bytes, const SearchLumaMap& map, int32_t width, uint8_t* out) {
    // A map without a fit has no usable scale or shift, so it takes the table path.
    if (!map.linear) return SampleLumaRowPlain(row, bytes, map, width, out);
    MapRow<false>(nullptr, row, nullptr, bytes, map, width, out);
}

void MedianSampleLumaRow(const uint8_t* above, const uint8_t* row, const uint8_t* below, int bytes,
                         const SearchLumaMap& map, int32_t width, uint8_t* out) {
    if (!map.linear) return MedianSampleLumaRowPlain(above, row, below, bytes, map, width, out);
    MapRow<true>(above, row, below, bytes, map, width, out);
}

const char* LumaRowsKind() { return "neon"; }
const char* SampleLumaRowKind() { return "neon"; }

#else

// With neither SSE2 nor NEON, the general names pass straight to the plain forms.
void LumaRow(const PixelYC* row, int32_t width, uint8_t* out) { LumaRowPlain(row, width, out); }
void MedianRow(const uint8_t* above, const uint8_t* middle, const uint8_t* below, int32_t width, uint8_t* out) {
    MedianRowPlain(above, middle, below, width, out);
}
void HalveRow(const uint8_t* top, const uint8_t* bottom, int32_t width, uint8_t* out) {
    HalveRowPlain(top, bottom, width, out);
}
void SampleLumaRow(const uint8_t* row, int bytes, const SearchLumaMap& map, int32_t width, uint8_t* out) {
    SampleLumaRowPlain(row, bytes, map, width, out);
}
void MedianSampleLumaRow(const uint8_t* above, const uint8_t* row, const uint8_t* below, int bytes,
                         const SearchLumaMap& map, int32_t width, uint8_t* out) {
    MedianSampleLumaRowPlain(above, row, below, bytes, map, width, out);
}
const char* LumaRowsKind() { return "plain"; }
const char* SampleLumaRowKind() { return "plain"; }

#endif
