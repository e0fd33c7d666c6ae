#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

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

// The same sum where it is at most `limit`; where it is larger, some value
// above `limit`: the sum stops once the rows summed so far exceed it. A
// search that only keeps a block better than its best so far loses nothing
// by it.
uint32_t BlockSadBelow(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* b, ptrdiff_t b_stride, int32_t width,
                       int32_t height, uint32_t limit);

// The SADs of a row of blocks side by side, `block` wide (the last one cut
// at `width`) and `height` high, into sads[0 ...]: what BlockSad gives for
// each, summed row by row across them all, which keeps the reads in two
// streams. Every block of a picture is compared unmoved first.
void BlockRowSads(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* b, ptrdiff_t b_stride, int32_t width,
                  int32_t height, int32_t block, uint32_t* sads);

// The SADs of one block against `count` blocks of the same size in another
// plane (each at b[k], rows `b_stride` apart), into sads[k]: what BlockSad
// gives for each, the block's rows read once for them all where the block
// is 16 wide. A search that weighs a few candidates together takes them at once.
void BlockSadsPlain(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* const* b, ptrdiff_t b_stride, int32_t width,
                    int32_t height, int32_t count, uint32_t* sads);
void BlockSads(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* const* b, ptrdiff_t b_stride, int32_t width,
               int32_t height, int32_t count, uint32_t* sads);

// Calls kernel(std::integral_constant<int, N>{}) for N = count, 1 to 4 (the
// kernels of BlockSads are made for each number of candidates).
template <typename Kernel>
void ForCandidateCount(int32_t count, Kernel&& kernel) {
    switch (count) {
        case 1: return kernel(std::integral_constant<int, 1>{});
        case 2: return kernel(std::integral_constant<int, 2>{});
        case 3: return kernel(std::integral_constant<int, 3>{});
        case 4: return kernel(std::integral_constant<int, 4>{});
        default: return;
    }
}

// Which form the kernels take on this processor: "avx2" (BlockSads and
// BlockRowSads of 16-wide blocks; the others SSE2), "sse2", "neon" or "plain".
const char* BlockSadKind();
