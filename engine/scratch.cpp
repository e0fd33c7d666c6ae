/*
 * Size-checked malloc with its matching free; blocks start uninitialised.
 */
#include "engine/scratch.h"

#include <cstdint>
#include <cstdlib>

void* AllocateScratch(size_t count, size_t element_size) {
    // Divides, since the product itself could wrap.
    if (element_size != 0 && count > SIZE_MAX / element_size) return nullptr;
    const size_t bytes = count * element_size;
    // malloc(0) may return null, which here means failure.
    return std::malloc(bytes == 0 ? 1 : bytes);
}

void ReleaseScratch(void* block) { std::free(block); }
