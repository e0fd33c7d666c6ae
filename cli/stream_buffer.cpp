/*
 * Picks one of two static buffers by role and sets full buffering.
 */
#include "cli/stream_buffer.h"

void GiveLargeBuffer(std::FILE* file, StreamRole role) {
    static char input[kStreamBuffer];
    static char output[kStreamBuffer];
    std::setvbuf(file, role == StreamRole::kInput ? input : output, _IOFBF, kStreamBuffer);
}
