#pragma once

// The libav headers, for the files of this folder only.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>

// What a libav error code says.
std::string AvError(int code);

// Owners that give libav's objects back with libav's own calls.
struct AvDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
using FramePointer = std::unique_ptr<AVFrame, AvDeleter>;
using PacketPointer = std::unique_ptr<AVPacket, AvDeleter>;
using CodecContextPointer = std::unique_ptr<AVCodecContext, AvDeleter>;
using ScalerPointer = std::unique_ptr<SwsContext, AvDeleter>;

// "00:01:02.345" for messages.
std::string ClockTime(double seconds);

// "stream 2 (subtitle, subrip)" for messages.
std::string StreamName(const AVStream* stream);
