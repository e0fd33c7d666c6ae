#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>

// Where a reader takes its bytes from: fills up to `size` bytes and returns
// how many it gave, 0 at the end of the input, or kReadFailed when reading
// failed, with errno saying why (and so on every later call).
using ByteSource = std::function<size_t(uint8_t* data, size_t size)>;
inline constexpr size_t kReadFailed = SIZE_MAX;

// The system's reason for a failed read, as messages put it:
// "cannot read the input: Input/output error". Call it right after the read.
std::string ReadFailure();

// Reads from an open stdio stream (not owned); a read error (a directory, a
// failing disk) fails the source, only the stream's end ends it.
ByteSource FileSource(std::FILE* file);

// Reads from a buffer that must outlive the source.
ByteSource MemorySource(std::span<const uint8_t> bytes);
