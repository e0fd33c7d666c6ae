#pragma once

#include <cstddef>
#include <cstdint>

// One sample of a plane of 8-bit samples, or of 9- to 16-bit samples stored
// as two little-endian bytes.
inline int ReadSample(const uint8_t* plane, size_t index, int bit_depth) {
    if (bit_depth <= 8) return plane[index];
    return plane[2 * index] | (plane[2 * index + 1] << 8);
}

inline void WriteSample(uint8_t* plane, size_t index, int bit_depth, int value) {
    if (bit_depth <= 8) {
        plane[index] = static_cast<uint8_t>(value);
    } else {
        plane[2 * index] = static_cast<uint8_t>(value & 0xff);
        plane[2 * index + 1] = static_cast<uint8_t>(value >> 8);
    }
}
