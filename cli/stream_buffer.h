#pragma once

#include <cstddef>
#include <cstdio>

// Gives an input or output stream a buffer of kStreamBuffer bytes, so that
// the system is asked for data and takes it in large pieces. The C library
// ignores the size asked for when it is left to allocate the buffer itself
// (it takes the file's block size, 4 KiB), so the buffer is ours: one for
// the input and one for the output, living as long as the program, which
// opens one stream of each. Call it before the stream's first read or write.
inline constexpr size_t kStreamBuffer = size_t{1} << 20;

enum class StreamRole { kInput, kOutput };

void GiveLargeBuffer(std::FILE* file, StreamRole role);
