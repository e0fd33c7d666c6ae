#pragma once

#include <cstdint>
#include <vector>

#include "host/pixel_yc.h"

// Conversion between the samples of one plane kind at one bit depth and range
// and the filter's 16-bit YC scale: luma black 0 to white 4096, chroma -2048
// to 2048 around 0. Both directions round to the nearest value; samples come
// back clamped to what the bit depth can hold.
struct SampleScale {
    std::vector<int16_t> to_yc;      // indexed by sample value (all 2^16 values above 8 bits)
    std::vector<uint16_t> from_yc;   // indexed by the YC value as an unsigned 16-bit number

    int16_t ToYC(uint32_t sample) const { return to_yc[sample]; }
    uint16_t FromYC(int16_t value) const { return from_yc[static_cast<uint16_t>(value)]; }
};

enum class PlaneKind { kLuma, kChroma };

SampleScale MakeSampleScale(PlaneKind kind, int bit_depth, bool full_range);
