#include "video/byte_source.h"

#include <algorithm>
#include <cstring>
#include <memory>

ByteSource FileSource(std::FILE* file) {
    return [file](uint8_t* data, size_t size) { return std::fread(data, 1, size, file); };
}

ByteSource MemorySource(std::span<const uint8_t> bytes) {
    auto position = std::make_shared<size_t>(0);
    return [bytes, position](uint8_t* data, size_t size) {
        const size_t count = std::min(size, bytes.size() - *position);
        if (count > 0) std::memcpy(data, bytes.data() + *position, count);
        *position += count;
        return count;
    };
}
