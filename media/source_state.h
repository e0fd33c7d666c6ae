#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "media/libav.h"
#include "media/libav_files.h"
#include "video/frame_layout.h"

// What a MediaSource holds, and what its MediaSink reads of it: the input
// file, its decoder, and the packets of the streams that are copied.
struct LibavSource::State {
    ~State();

    MediaReadOptions options;
    std::string path;
    AVFormatContext* input = nullptr;
    AVStream* video = nullptr;
    CodecContextPointer decoder;
    PacketPointer packet;

    AVPixelFormat decoded_format = AV_PIX_FMT_NONE;  // the decoder's frames
    AVPixelFormat planes_format = AV_PIX_FMT_NONE;   // the samples handed out (the same, or its planar form)
    ScalerPointer to_planes;                         // only when the two differ
    FramePointer planes_frame;
    Y4mFormat format;
    FrameLayout layout;
    AVRational frame_rate{0, 1};

    std::deque<FramePointer> decoded;  // frames decoded and not yet handed out
    bool packets_ended = false;        // av_read_frame said the end (or failed)
    bool decoder_ended = false;        // the flushed decoder has given its last frame
    int64_t frames_out = 0;            // frames handed out
    int64_t last_pts = AV_NOPTS_VALUE;
    int64_t last_duration = 0;
    std::string read_error;            // why reading stopped early

    // Shared with the sink's thread.
    std::mutex mutex;
    std::deque<PacketPointer> copied;  // other streams' packets, in file order, for the sink
    std::vector<std::string> errors;   // decoding errors not taken yet
    std::string decoder_line;          // the decoder's error message so far, until its line ends
    std::string demuxer_line;          // and the demuxer's
    // The video packet in the decoder now: its number in decoding order and its time.
    std::atomic<int64_t> packet_number{0};
    std::atomic<int64_t> packet_pts{AV_NOPTS_VALUE};
    std::atomic<int64_t> decoding_errors{0};  // reports made, taken or not

    // Time in seconds from the stream's start of a timestamp in its time base.
    double Seconds(int64_t pts) const;
    void ReportDecodingError(std::string report);
    // A piece of an error message the decoder logged (from any of its threads).
    void DecoderSaid(const char* text);
    // A piece of an error message the demuxer logged while reading packets.
    void DemuxerSaid(const char* text);
};

// Sends what this program's decoders log as errors to their source's decoding
// errors, and everything else to libav's own log. Installed once.
void RouteDecoderErrors();

// An encoder whose `opaque` is this mark logs nothing: the sink sets it while
// it tries settings that the encoder may refuse before other ones follow.
void* QuietEncoderMark();
