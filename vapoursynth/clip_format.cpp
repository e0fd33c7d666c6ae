/*
 * Decides whether the filter can take a clip and works out how its samples are laid out and
 * converted. ClipFormatOf checks nothing itself, so RefusedFormat has to return an empty string
 * first. The clip is described as a Y4mFormat, which lets the layout and scale functions for Y4M
 * streams serve VapourSynth clips too.
 */
#include "vapoursynth/clip_format.h"

#include "motion/luma_rows.h"

#include "video/y4m_format.h"

namespace {

Y4mFormat SampleFormatOf(const VSVideoInfo& info, bool full_range) {
    Y4mFormat format;
    format.width = info.width;
    format.height = info.height;
    format.has_chroma = info.format.colorFamily == cfYUV;
    format.chroma_shift_x = format.has_chroma ? info.format.subSamplingW : 0;
    format.chroma_shift_y = format.has_chroma ? info.format.subSamplingH : 0;
    format.bit_depth = info.format.bitsPerSample;
    format.full_range = full_range;
    return format;
}

}  // namespace

std::string RefusedFormat(const VSVideoInfo& info, const VSAPI* vsapi) {
    const VSVideoFormat& format = info.format;
    // Comes first because a clip of variable format has no single format to name in the message.
    if (format.colorFamily == cfUndefined) {
        return "clips of variable format are not supported (only constant YUV or GRAY formats)";
    }
    char name[32] = {};
    if (vsapi->getVideoFormatName(&format, name) == 0) name[0] = '\0';
    const std::string named = std::string("the format ") + name;
    if (info.width <= 0 || info.height <= 0) {
        return "clips of variable size are not supported (" + named + ", of no fixed size)";
    }
    if (format.colorFamily != cfYUV && format.colorFamily != cfGray) {
        return named + " is not supported: only YUV and GRAY clips are";
    }
    if (format.sampleType != stInteger || format.bitsPerSample < 8 || format.bitsPerSample > 16) {
        return named + " is not supported: only integer samples of 8 to 16 bits are";
    }
    return {};
}

ClipFormat ClipFormatOf(const VSVideoInfo& info) {
    // One layout serves both ranges, since the range changes what sample values mean and not where
    // they lie.
    const Y4mFormat limited = SampleFormatOf(info, false);
    const Y4mFormat full = SampleFormatOf(info, true);
    ClipFormat format{LayoutOf(limited), MakeFrameScales(limited), MakeFrameScales(full), limited.has_chroma ? 3 : 1,
                      {}, {}};
    // Filled in last because each map is derived from the scales already stored in format.
    format.limited_search_luma = MakeSearchLumaMap(format.limited.luma.to_yc);
    format.full_search_luma = MakeSearchLumaMap(format.full.luma.to_yc);
    return format;
}
