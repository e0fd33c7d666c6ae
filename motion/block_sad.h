#pragma once

#include <cstddef>
#include <cstdint>

// Sum of absolute differences between two blocks of 8-bit samples, `width`
// by `height`, each row `stride` samples after the one before. The motion
// search compares luma blocks with it millions of times a frame.

// The plain form, one sample at a time: what the vector forms are held to.
uint32_t BlockSadPlain(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* b, ptrdiff_t b_stride,
                       int32_t width, int32_t height);

// The same sum, 16 and 8 samples at a time with SSE2 or NEON where the build
// has them, else the plain form.
uint32_t BlockSad(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* b, ptrdiff_t b_stride,
                  int32_t width, int32_t height);

// Which form BlockSad is: "sse2", "neon" or "plain".
const char* BlockSadKind();
