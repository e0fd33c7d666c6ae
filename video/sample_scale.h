#pragma once

#include <cstdint>
#include <vector>

#include "host/pixel_yc.h"

// The conversion to YC as integer arithmetic, where it gives every valid
// sample's value exactly: with d = sample - offset (within 16 bits),
//   value = (d * multiplier + bias) >> shift
// with d * multiplier + bias within 32 bits and the shift arithmetic,
// saturated to 16 bits.
struct SampleLine {
    bool exact = false;   // false: only the table gives the values
    int32_t offset = 0;
    int32_t multiplier = 0;
    int32_t bias = 0;
    int shift = 0;
};

// Conversion between the samples of one plane kind at one bit depth and range
// and the filter's 16-bit YC scale: luma black 0 to white 4096, chroma -2048
// to 2048 around 0. Both directions round to the nearest value; samples come
// back clamped to what the bit depth can hold.
struct SampleScale {
    std::vector<int16_t> to_yc;      // indexed by sample value (all 2^16 values above 8 bits)
    std::vector<uint16_t> from_yc;   // indexed by the YC value as an unsigned 16-bit number
    uint32_t top = 0;                // the largest valid sample, 2^depth - 1
    SampleLine line;                 // to_yc[s] for every s <= top, where exact

    int16_t ToYC(uint32_t sample) const { return to_yc[sample]; }
    uint16_t FromYC(int16_t value) const { return from_yc[static_cast<uint16_t>(value)]; }
};

enum class PlaneKind { kLuma, kChroma };

SampleScale MakeSampleScale(PlaneKind kind, int bit_depth, bool full_range);

// The value `line` gives for `sample`, computed as the vector code does.
int16_t LineValue(const SampleLine& line, uint32_t sample);

// A line that gives to_yc[s] for every s <= top, if there is one whose
// values fit (d within 16 bits, d * multiplier + bias within 32), else one
// with exact false. slope is the table's ideal slope.
SampleLine FindSampleLine(const std::vector<int16_t>& to_yc, uint32_t top, double slope, int32_t offset);
