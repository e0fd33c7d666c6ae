/*
 * Decides which libav pixel formats can be used as they are and which need rearranging into planes
 * first. The answers come from libav's format descriptors rather than from a list of formats,
 * except for the full-range twins, which are matched by name. A caller tests a format with
 * IsFilterPlanar, asks LosslessPlanar for a substitute if it fails, and describes the result with
 * PlanesFormat.
 */
#include "media/pixel_formats.h"

namespace {

// The planar YUV format of a subsampling and depth, by libav's naming.
AVPixelFormat PlanarYuv(int shift_x, int shift_y, int depth) {
    // The shifts are log2 of the subsampling, so 1 and 0 mean half the width at full height:
    // yuv422p. Depth 10 makes that "yuv422p10le", while 8 bits take no suffix. A name libav does
    // not know comes back as AV_PIX_FMT_NONE.
    const char* family = nullptr;
    if (shift_x == 0 && shift_y == 0) family = "yuv444p";
    if (shift_x == 1 && shift_y == 0) family = "yuv422p";
    if (shift_x == 1 && shift_y == 1) family = "yuv420p";
    if (shift_x == 2 && shift_y == 0) family = "yuv411p";
    if (shift_x == 2 && shift_y == 2) family = "yuv410p";
    if (family == nullptr) return AV_PIX_FMT_NONE;
    std::string name = family;
    if (depth > 8) name += std::to_string(depth) + "le";
    return av_get_pix_fmt(name.c_str());
}

}  // namespace

std::string PixelFormatName(AVPixelFormat format) {
    const char* name = av_get_pix_fmt_name(format);
    return name != nullptr ? name : "none";
}

// Fills `why` only when the answer is false. Tests run from the broadest to the finest, so the
// message gives the most telling reason.
bool IsFilterPlanar(AVPixelFormat format, std::string* why) {
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    const std::string name = PixelFormatName(format);
    if (descriptor == nullptr) {
        *why = "no pixel format";
        return false;
    }
    constexpr uint64_t kNotYuv = AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL |
                                 AV_PIX_FMT_FLAG_BAYER | AV_PIX_FMT_FLAG_FLOAT | AV_PIX_FMT_FLAG_BITSTREAM;
    if ((descriptor->flags & kNotYuv) != 0) {
        *why = name + " is not YUV or gray samples (the filter repairs luma)";
        return false;
    }
    if ((descriptor->flags & AV_PIX_FMT_FLAG_ALPHA) != 0) {
        *why = name + " has an alpha plane";
        return false;
    }
    const int components = descriptor->nb_components;
    const int depth = descriptor->comp[0].depth;
    const bool wide = depth > 8;
    bool planar = (components == 1 || components == 3) && (descriptor->flags & AV_PIX_FMT_FLAG_BE) == 0 &&
                  depth >= 8 && depth <= 16 && descriptor->log2_chroma_w <= 2 && descriptor->log2_chroma_h <= 2;
    for (int c = 0; c < components && planar; ++c) {
        const AVComponentDescriptor& component = descriptor->comp[c];
        // Each component needs a plane to itself, with samples side by side and unshifted. In nv12
        // the second component has step 2 where 8 bits want 1, so it fails; yuv420p10le passes
        // with step 2, as its samples are two bytes wide.
        planar = component.plane == c && component.offset == 0 && component.shift == 0 &&
                 component.depth == depth && component.step == (wide ? 2 : 1);
    }
    if (!planar) {
        *why = name + " is not planar YUV or gray of 8 to 16 bits in native order";
        return false;
    }
    return true;
}

AVPixelFormat LosslessPlanar(AVPixelFormat format) {
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    // Big-endian formats are not turned away here: yuv422p10be leads to yuv422p10le, the same
    // samples with their bytes swapped.
    if (descriptor == nullptr || descriptor->nb_components != 3 ||
        (descriptor->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL |
                              AV_PIX_FMT_FLAG_FLOAT | AV_PIX_FMT_FLAG_ALPHA | AV_PIX_FMT_FLAG_BITSTREAM)) != 0) {
        return AV_PIX_FMT_NONE;
    }
    const int depth = descriptor->comp[0].depth;
    if (depth < 8 || depth > 16) return AV_PIX_FMT_NONE;
    return PlanarYuv(descriptor->log2_chroma_w, descriptor->log2_chroma_h, depth);
}

// A format without a full-range twin comes back unchanged, so comparing result and argument tells
// whether the name itself implied full range.
AVPixelFormat WithoutFullRangeName(AVPixelFormat format) {
    switch (format) {
        case AV_PIX_FMT_YUVJ420P:
            return AV_PIX_FMT_YUV420P;
        case AV_PIX_FMT_YUVJ422P:
            return AV_PIX_FMT_YUV422P;
        case AV_PIX_FMT_YUVJ444P:
            return AV_PIX_FMT_YUV444P;
        case AV_PIX_FMT_YUVJ440P:
            return AV_PIX_FMT_YUV440P;
        case AV_PIX_FMT_YUVJ411P:
            return AV_PIX_FMT_YUV411P;
        default:
            return format;
    }
}

Y4mFormat PlanesFormat(AVPixelFormat format, int width, int height, bool full_range) {
    // The descriptor is used without a null check, so the format must be a real one. Gray has one
    // component and gets zero shifts.
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    Y4mFormat planes;
    planes.width = width;
    planes.height = height;
    planes.has_chroma = descriptor->nb_components == 3;
    planes.chroma_shift_x = planes.has_chroma ? descriptor->log2_chroma_w : 0;
    planes.chroma_shift_y = planes.has_chroma ? descriptor->log2_chroma_h : 0;
    planes.bit_depth = descriptor->comp[0].depth;
    planes.full_range = full_range;
    return planes;
}
