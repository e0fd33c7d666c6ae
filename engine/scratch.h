#pragma once

#include <cstddef>
#include <cstdint>

// Heap memory for one frame call. A request whose size cannot be represented
// fails like any other; a request for 0 bytes still yields a block.
void* AllocateScratch(size_t count, size_t element_size);
void ReleaseScratch(void* block);

// a * b, or SIZE_MAX when the product cannot be represented (so that a
// request built from it fails instead of wrapping to a small block).
inline size_t SaturatingProduct(size_t a, size_t b) {
    return (a != 0 && b > SIZE_MAX / a) ? SIZE_MAX : a * b;
}
