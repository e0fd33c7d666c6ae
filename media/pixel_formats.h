#pragma once

#include <string>

#include "media/libav.h"
#include "video/y4m_format.h"

// The pixel formats the filter's planes come in: planar YUV or gray, 8 to 16
// bits a sample in native order, no alpha. Anything else is said in `why`.
bool IsFilterPlanar(AVPixelFormat format, std::string* why);

// The planar format with the same subsampling and depth as a packed or
// semi-planar YUV format (yuyv422 -> yuv422p, nv12 -> yuv420p, p010 ->
// yuv420p10), so that the frames reach the filter without losing a bit;
// AV_PIX_FMT_NONE where there is none.
AVPixelFormat LosslessPlanar(AVPixelFormat format);

// yuvj420p -> yuv420p and so on: the same samples, the range said apart.
AVPixelFormat WithoutFullRangeName(AVPixelFormat format);

// The layout of frames of a format IsFilterPlanar accepts.
Y4mFormat PlanesFormat(AVPixelFormat format, int width, int height, bool full_range);

// "yuv422p10le", or "none".
std::string PixelFormatName(AVPixelFormat format);
