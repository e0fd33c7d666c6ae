/*
 * Writes the stream header and the frames through stdio, with a short write of any piece counted
 * as failure.
 */
#include "video/y4m_writer.h"

namespace {

bool WriteAll(std::FILE* file, const void* data, size_t size) {
    return std::fwrite(data, 1, size, file) == size;
}

}  // namespace

bool WriteY4mHeader(std::FILE* file, const Y4mFormat& format) {
    return WriteAll(file, format.header_line.data(), format.header_line.size()) &&
           WriteAll(file, "\n", 1);
}

bool WriteY4mFrame(std::FILE* file, const std::string& frame_parameters, const uint8_t* samples,
                   size_t frame_bytes) {
    // The parameters bring their own leading space; when empty, their zero-byte write counts as
    // success.
    return WriteAll(file, kY4mFrameTag.data(), kY4mFrameTag.size()) &&
           WriteAll(file, frame_parameters.data(), frame_parameters.size()) &&
           WriteAll(file, "\n", 1) && WriteAll(file, samples, frame_bytes);
}
