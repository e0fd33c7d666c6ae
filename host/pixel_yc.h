#pragma once

#include <cstddef>
#include <cstdint>

// One pixel of the host's frame images: luma and the two colour differences,
// each a signed 16-bit component, 6 bytes with no padding.
struct PixelYC {
    int16_t y;
    int16_t cb;
    int16_t cr;
};

static_assert(sizeof(PixelYC) == 6);
static_assert(offsetof(PixelYC, y) == 0);
static_assert(offsetof(PixelYC, cb) == 2);
static_assert(offsetof(PixelYC, cr) == 4);
