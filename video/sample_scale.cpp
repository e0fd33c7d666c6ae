#include "video/sample_scale.h"

#include <algorithm>
#include <cmath>

namespace {

// The sample value of YC 0 and the number of sample steps that span 4096 YC.
struct Mapping {
    double zero;
    double span;
};

Mapping MappingOf(PlaneKind kind, int bit_depth, bool full_range) {
    const double unit = std::ldexp(1.0, bit_depth - 8);  // one 8-bit step at this depth
    const double top = std::ldexp(1.0, bit_depth) - 1;
    if (kind == PlaneKind::kLuma) {
        return full_range ? Mapping{0, top} : Mapping{16 * unit, 219 * unit};
    }
    return full_range ? Mapping{128 * unit, top} : Mapping{128 * unit, 224 * unit};
}

}  // namespace

SampleScale MakeSampleScale(PlaneKind kind, int bit_depth, bool full_range) {
    const Mapping mapping = MappingOf(kind, bit_depth, full_range);
    const long top = (1L << bit_depth) - 1;
    SampleScale scale;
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
        scale.from_yc[static_cast<uint16_t>(value)] = static_cast<uint16_t>(std::clamp(sample, 0L, top));
    }
    return scale;
}
