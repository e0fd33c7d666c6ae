/*
 * Wraps a stdio stream or a memory buffer in a callable that hands out its bytes in order. The
 * state sits behind a shared pointer, so copies of one source advance and fail together.
 */
#include "video/byte_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

std::string ReadFailure() { return std::string("cannot read the input: ") + std::strerror(errno); }

ByteSource FileSource(std::FILE* file) {
    // The reason is kept, as the stream keeps its error flag: later calls fail alike.
    auto failure = std::make_shared<int>(0);
    return [file, failure](uint8_t* data, size_t size) {
        if (*failure == 0) {
            errno = 0;
            const size_t got = std::fread(data, 1, size, file);
            // Bytes that arrived before an error are still delivered; a call that gets none
            // reports it.
            if (got > 0 || !std::ferror(file)) return got;
            *failure = errno != 0 ? errno : EIO;
        }
        errno = *failure;
        return kReadFailed;
    };
}

ByteSource MemorySource(std::span<const uint8_t> bytes) {
    auto position = std::make_shared<size_t>(0);
    return [bytes, position](uint8_t* data, size_t size) {
        // The position never passes the buffer's size, so this subtraction cannot wrap.
        const size_t count = std::min(size, bytes.size() - *position);
        if (count > 0) std::memcpy(data, bytes.data() + *position, count);
        *position += count;
        return count;
    };
}
