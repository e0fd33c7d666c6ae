/*
 * Derives the plane sizes of a frame, in samples and bytes, from its parsed format.
 */
#include "video/frame_layout.h"

namespace {

int32_t SubsampledSize(int32_t size, int shift) {
    // Rounds up so that an odd edge still gets a chroma sample: size 5 with shift 1 gives (5 + 1)
    // >> 1 = 3. The sum is 64-bit so that it cannot overflow.
    return static_cast<int32_t>((static_cast<int64_t>(size) + (int64_t{1} << shift) - 1) >> shift);
}

}  // namespace

FrameLayout LayoutOf(const Y4mFormat& format) {
    FrameLayout layout;
    layout.width = format.width;
    layout.height = format.height;
    layout.bytes_per_sample = format.bit_depth > 8 ? 2 : 1;
    layout.luma_bytes = static_cast<size_t>(format.width) * static_cast<size_t>(format.height) *
                        layout.bytes_per_sample;
    if (format.has_chroma) {
        layout.chroma_shift_x = format.chroma_shift_x;
        layout.chroma_shift_y = format.chroma_shift_y;
        layout.chroma_width = SubsampledSize(format.width, format.chroma_shift_x);
        layout.chroma_height = SubsampledSize(format.height, format.chroma_shift_y);
        layout.chroma_bytes = static_cast<size_t>(layout.chroma_width) *
                              static_cast<size_t>(layout.chroma_height) * layout.bytes_per_sample;
    }
    // Without chroma this is luma alone. An 8-bit 5x3 frame with both shifts 1 takes 15 + 2 * 6 =
    // 27 bytes.
    layout.frame_bytes = layout.luma_bytes + 2 * layout.chroma_bytes;
    return layout;
}
