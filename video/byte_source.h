#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>

// Where a reader takes its bytes from: fills up to `size` bytes and returns
// how many it gave, 0 at the end of the input (or on a read error).
using ByteSource = std::function<size_t(uint8_t* data, size_t size)>;

// Reads from an open stdio stream (not owned).
ByteSource FileSource(std::FILE* file);

// Reads from a buffer that must outlive the source.
ByteSource MemorySource(std::span<const uint8_t> bytes);
