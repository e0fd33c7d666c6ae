#pragma once

#include <cstddef>
#include <cstdint>

// Copies `rows` rows of `row_bytes` bytes from one plane into another. The
// streaming form writes with stores that go to memory without first reading
// the destination into the cache (SSE2; elsewhere it is the plain form), for
// a destination that this thread does not read again: an output frame
// written a band at a time, whose fresh memory would otherwise be read in
// only to be overwritten. Both give the same bytes.
void CopyRowsPlain(const uint8_t* from, ptrdiff_t from_stride, uint8_t* to, ptrdiff_t to_stride,
                   size_t row_bytes, int32_t rows);
void CopyRowsStreaming(const uint8_t* from, ptrdiff_t from_stride, uint8_t* to, ptrdiff_t to_stride,
                       size_t row_bytes, int32_t rows);
