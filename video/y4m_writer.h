#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "video/y4m_format.h"

// Writers of a Y4M stream to a stdio stream. Each returns false when the
// stream refused the bytes (errno tells why).
bool WriteY4mHeader(std::FILE* file, const Y4mFormat& format);
bool WriteY4mFrame(std::FILE* file, const std::string& frame_parameters, const uint8_t* samples,
                   size_t frame_bytes);
