#include "video/streaming_copy.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void CopyRowsPlain(const uint8_t* from, ptrdiff_t from_stride, uint8_t* to, ptrdiff_t to_stride,
                   size_t row_bytes, int32_t rows) {
    for (ptrdiff_t r = 0; r < rows; ++r) std::memcpy(to + r * to_stride, from + r * from_stride, row_bytes);
}

void CopyRowsStreaming(const uint8_t* from, ptrdiff_t from_stride, uint8_t* to, ptrdiff_t to_stride,
                       size_t row_bytes, int32_t rows) {
#if defined(__SSE2__)
    constexpr size_t kVector = sizeof(__m128i);
    for (ptrdiff_t r = 0; r < rows; ++r) {
        const uint8_t* source = from + r * from_stride;
        uint8_t* target = to + r * to_stride;
        // Streaming stores need an aligned target: the bytes before its first
        // 16-byte boundary, and those after the last whole vector, are copied
        // as usual.
        const size_t misalignment = reinterpret_cast<uintptr_t>(target) % kVector;
        const size_t head = std::min(row_bytes, misalignment == 0 ? 0 : kVector - misalignment);
        std::memcpy(target, source, head);
        size_t i = head;
        for (; i + kVector <= row_bytes; i += kVector) {
            _mm_stream_si128(reinterpret_cast<__m128i*>(target + i),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i)));
        }
        std::memcpy(target + i, source + i, row_bytes - i);
    }
    // Streaming stores are weakly ordered: fence them, so that the rows are
    // complete before anything later (the repaired samples written over them,
    // another thread taking the frame) touches them.
    _mm_sfence();
#else
    CopyRowsPlain(from, from_stride, to, to_stride, row_bytes, rows);
#endif
}
