#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "video/streaming_copy.h"

namespace {

// The streaming copy against the plain one on random planes: every row
// width up to a few vectors, every alignment of source and target, strides
// wider than the rows, so that a byte written past a row's end or before its
// start shows as a difference in the padding, which both start out the same.
TEST(StreamingCopy, WritesWhatThePlainCopyWritesAndNothingElse) {
    std::mt19937 random(20261218);
    std::uniform_int_distribution<int> byte(0, 255);
    for (size_t row_bytes = 0; row_bytes <= 70; ++row_bytes) {
        for (size_t target_offset = 0; target_offset < 16; ++target_offset) {
            const size_t source_offset = (row_bytes * 7 + target_offset * 3) % 16;
            const int32_t rows = 1 + static_cast<int32_t>((row_bytes + target_offset) % 4);
            const ptrdiff_t from_stride = static_cast<ptrdiff_t>(row_bytes + 5);
            const ptrdiff_t to_stride = static_cast<ptrdiff_t>(row_bytes + 16 + target_offset % 3);
            std::vector<uint8_t> from(source_offset + static_cast<size_t>(from_stride) * rows + 32);
            std::vector<uint8_t> plain(target_offset + static_cast<size_t>(to_stride) * rows + 32);
            for (uint8_t& b : from) b = static_cast<uint8_t>(byte(random));
            for (uint8_t& b : plain) b = static_cast<uint8_t>(byte(random));
            std::vector<uint8_t> streamed = plain;
            CopyRowsPlain(from.data() + source_offset, from_stride, plain.data() + target_offset, to_stride,
                          row_bytes, rows);
            CopyRowsStreaming(from.data() + source_offset, from_stride, streamed.data() + target_offset,
                              to_stride, row_bytes, rows);
            ASSERT_EQ(streamed, plain) << "row bytes " << row_bytes << ", target offset " << target_offset
                                       << ", source offset " << source_offset << ", rows " << rows;
            for (int32_t r = 0; r < rows; ++r) {
                for (size_t i = 0; i < row_bytes; ++i) {
                    ASSERT_EQ(plain[target_offset + static_cast<size_t>(to_stride * r) + i],
                              from[source_offset + static_cast<size_t>(from_stride * r) + i]);
                }
            }
        }
    }
}

}  // namespace
