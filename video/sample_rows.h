#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/pixel_yc.h"
#include "video/sample_scale.h"

// The row kernels of the conversion from samples to pictures. Each has a
// plain form, which says what it does, and the forms for vector units (SSE2,
// SSSE3 and AVX2 chosen at run time on x86, NEON on ARM64) that give the same
// values bit for bit.

// The YC values of `count` samples of one plane row (`bytes` 1, or 2 for
// little-endian 16-bit words), as scale.to_yc has them.
void SampleValues(const uint8_t* row, int bytes, size_t count, const SampleScale& scale, int16_t* out);

// Each cb value beside its cr value, as they lie in a pixel: cb | cr << 16.
void ChromaPairs(const int16_t* cb, const int16_t* cr, size_t count, uint32_t* out);

// `width` pixels of one picture row, luma from the samples of the luma
// plane's row (as SampleValues gives them), chroma cb_cr[c >> shift_x]
// (chroma 0 where cb_cr is null), written to `out` and also to `copy` when
// it is not null.
void LumaPixelRow(const uint8_t* row, int bytes, const SampleScale& scale, const uint32_t* cb_cr, size_t width,
                  int shift_x, PixelYC* out, PixelYC* copy);

// One set of the kernels, for the tests that hold each to the plain set.
struct SampleRowKernels {
    const char* name;
    void (*values)(const uint8_t* row, int bytes, size_t count, const SampleScale& scale, int16_t* out);
    void (*pairs)(const int16_t* cb, const int16_t* cr, size_t count, uint32_t* out);
    // the pixels of a row from its lumas' values: luma y[c], the rest as LumaPixelRow
    void (*pixels)(const int16_t* y, const uint32_t* cb_cr, size_t width, int shift_x, PixelYC* out,
                   PixelYC* copy);
    void (*luma_pixels)(const uint8_t* row, int bytes, const SampleScale& scale, const uint32_t* cb_cr, size_t width,
                        int shift_x, PixelYC* out, PixelYC* copy);
};

// Every set this processor runs, the plain one first; the others in the order
// the conversion prefers them, the last being the one it uses.
std::vector<SampleRowKernels> SampleRowKernelSets();
