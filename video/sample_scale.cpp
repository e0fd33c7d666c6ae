/*
 * Builds the lookup tables between plane samples and 16-bit YC, then looks for an integer
 * multiply, add and shift that reproduces the forward table. MakeSampleScale fills both tables
 * from one zero and span, so the directions agree, and passes the finished to_yc to
 * FindSampleLine. That search tests candidates with LineValue against the table, which stays the
 * reference: a line is exact only if every valid sample matches.
 */
#include "video/sample_scale.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The sample value of YC 0 and the number of sample steps that span 4096 YC.
struct Mapping {
    double zero;
    double span;
};

Mapping MappingOf(PlaneKind kind, int bit_depth, bool full_range) {
    // At 10 bits the unit is 4, so limited-range luma has its zero at 64 and spans 876 steps,
    // which puts white at 940.
    const double unit = std::ldexp(1.0, bit_depth - 8);  // one 8-bit step at this depth
    const double top = std::ldexp(1.0, bit_depth) - 1;
    if (kind == PlaneKind::kLuma) {
        return full_range ? Mapping{0, top} : Mapping{16 * unit, 219 * unit};
    }
    return full_range ? Mapping{128 * unit, top} : Mapping{128 * unit, 224 * unit};
}

constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

// Whether d * multiplier + bias fits 32 bits for d in [d_min, d_max] (it
// is linear in d: its ends are enough).
bool Fits(const SampleLine& line, int64_t d_min, int64_t d_max) {
    for (const int64_t d : {d_min, d_max}) {
        const int64_t sum = d * line.multiplier + line.bias;
        if (sum < kInt32Min || sum > kInt32Max) return false;
    }
    return true;
}

}  // namespace

int16_t LineValue(const SampleLine& line, uint32_t sample) {
    const int64_t d = int64_t{sample} - line.offset;
    // The narrowing keeps the sum only where it fits 32 bits; FindSampleLine calls Fits first for
    // that reason.
    const auto sum = static_cast<int32_t>(d * line.multiplier + line.bias);
    return static_cast<int16_t>(std::clamp(sum >> line.shift, -32768, 32767));
}

SampleLine FindSampleLine(const std::vector<int16_t>& to_yc, uint32_t top, double slope, int32_t offset) {
    const int64_t d_min = -int64_t{offset};
    const int64_t d_max = int64_t{top} - offset;
    // Centred 16-bit chroma just fits, with d from -32768 to 32767; 16-bit luma reaches 61439 or
    // 65535, so it gets no line and keeps to the table.
    if (top >= to_yc.size() || d_min < std::numeric_limits<int16_t>::min() ||
        d_max > std::numeric_limits<int16_t>::max()) {
        return {};
    }
    // For each shift, the few multipliers nearest the ideal one; a bias that
    // puts every sample's value into its step, if any does.
    for (int shift = 0; shift <= 30; ++shift) {
        const double step = std::ldexp(1.0, shift);
        const auto ideal = static_cast<int64_t>(std::floor(slope * step));
        for (int64_t multiplier = std::max<int64_t>(1, ideal - 2); multiplier <= ideal + 3; ++multiplier) {
            // Larger shifts scale the multiplier up: a slope of 18.7 passes 32 bits at shift 27.
            if (multiplier > kInt32Max) break;
            int64_t lowest = std::numeric_limits<int64_t>::min();
            int64_t highest = std::numeric_limits<int64_t>::max();
            const auto one = static_cast<int64_t>(step);
            for (uint32_t s = 0; s <= top && lowest <= highest; ++s) {
                const int64_t d = int64_t{s} - offset;
                // The shift rounds down, so value v needs a sum from v * 2^shift to (v + 1) *
                // 2^shift - 1. Each sample narrows the range of biases that all samples so far
                // accept.
                lowest = std::max(lowest, int64_t{to_yc[s]} * one - d * multiplier);
                highest = std::min(highest, (int64_t{to_yc[s]} + 1) * one - 1 - d * multiplier);
            }
            const int64_t bias = std::clamp<int64_t>(0, lowest, highest);
            if (lowest > highest || bias < kInt32Min || bias > kInt32Max) continue;
            SampleLine line;
            line.exact = true;
            line.offset = offset;
            line.multiplier = static_cast<int32_t>(multiplier);
            line.bias = static_cast<int32_t>(bias);
            line.shift = shift;
            if (!Fits(line, d_min, d_max)) continue;
            bool same = true;
            for (uint32_t s = 0; s <= top && same; ++s) same = LineValue(line, s) == to_yc[s];
            if (same) return line;
        }
    }
    return {};
}

SampleScale MakeSampleScale(PlaneKind kind, int bit_depth, bool full_range) {
    const Mapping mapping = MappingOf(kind, bit_depth, full_range);
    const long top = (1L << bit_depth) - 1;
    SampleScale scale;
    // Above 8 bits the table covers every 16-bit word, so a stray word above top still indexes
    // within it.
    scale.to_yc.resize(bit_depth > 8 ? 65536 : 256);
    for (size_t sample = 0; sample < scale.to_yc.size(); ++sample) {
        const long value =
            std::lround((static_cast<double>(sample) - mapping.zero) * 4096.0 / mapping.span);
        scale.to_yc[sample] = static_cast<int16_t>(std::clamp(value, -32768L, 32767L));
    }
    scale.from_yc.resize(65536);
    for (long value = -32768; value <= 32767; ++value) {
        const long sample =
            std::lround(static_cast<double>(value) * mapping.span / 4096.0 + mapping.zero);
        // Negative values wrap to the upper half of the table, -1 to entry 65535, as FromYC looks
        // them up.
        scale.from_yc[static_cast<uint16_t>(value)] = static_cast<uint16_t>(std::clamp(sample, 0L, top));
    }
    scale.top = static_cast<uint32_t>(top);
    scale.line = FindSampleLine(scale.to_yc, scale.top, 4096.0 / mapping.span, static_cast<int32_t>(mapping.zero));
    return scale;
}
