/*
 * Writes in binary mode, so line ends stay as given, and closes even after a short write.
 */
#include "docs/write_file.h"

#include <cstdio>

bool WriteFile(const char* path, std::string_view bytes) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}
