#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "video/frame_stream.h"
#include "video/y4m_format.h"

// Capture files read and written through FFmpeg's libraries: the video
// stream decoded into frames the pipeline repairs, and everything else of the
// file carried from the input to the output unchanged. No libav header shows
// through this one. The code lives in a module of its own (rokina-media.so),
// which rokina loads only when it opens a capture file, so that a Y4M run
// does not wait for FFmpeg's libraries (and all theirs) to be loaded: rokina
// sees the two interfaces below and the entry's functions.

// What went wrong when a file could not be opened, and whether it was the
// options' fault (exit 2) or the file's (exit 1).
struct MediaError {
    std::string message;
    bool options = false;
};

inline MediaError OptionError(std::string message) { return {std::move(message), true}; }
inline MediaError FileError(std::string message) { return {std::move(message), false}; }

struct MediaReadOptions {
    int video_stream = -1;       // the input's stream index; -1 the first video stream
    bool stop_on_error = false;  // a damaged packet ends the input (else reported and passed over)
    int threads = 1;             // the decoder's
};

struct MediaWriteOptions {
    std::string codec = "ffv1";
    std::vector<std::pair<std::string, std::string>> codec_options;  // --codec-option KEY=VALUE, in order
    std::string pixel_format;    // empty: the input's
    std::vector<int> drop_streams;  // input stream indices left out of the output
    int threads = 1;             // the encoder's
};

// The frames of one video stream of a media file, with the rest of the file
// (its other streams' packets, metadata and chapters) kept for a MediaSink.
class MediaSource : public FrameSource {
public:
    // The frames' layout, range and the stream's field order (kMixed: each
    // frame's flags say; kUnknown: neither the file nor the decoder says).
    virtual const Y4mFormat& Format() const = 0;
    // The stream's length in seconds, or -1.
    virtual double DurationSeconds() const = 0;
    // "stream 0 (huffyuv, yuv422p, 720x480)", for messages and the summary.
    virtual std::string Describe() const = 0;
    // The decoding errors (damaged packets and pictures), each naming its frame and time;
    // taken by the caller as they come (each one once).
    virtual std::vector<std::string> TakeDecodingErrors() = 0;
};

// A media file written from a MediaSource's file: the repaired frames
// encoded into the video stream, every other stream copied packet for packet.
class MediaSink : public FrameSink {
public:
    // "ffv1 yuv422p into Matroska; 2 streams copied", for the summary.
    virtual std::string Describe() const = 0;
};

// What the module hands out: its two ways in. A sink is opened on the
// source whose file it copies, and creates `path` only once every stream,
// the codec and its options are known to fit; on an error nothing is written.
struct MediaFiles {
    std::unique_ptr<MediaSource> (*open_source)(const std::string& path, const MediaReadOptions& options,
                                                MediaError* error);
    std::unique_ptr<MediaSink> (*open_sink)(const std::string& path, MediaSource& source,
                                            const MediaWriteOptions& options, MediaError* error);
};

// The module's one exported symbol.
inline constexpr const char* kMediaFilesEntry = "RokinaMediaFiles";
extern "C" const MediaFiles* RokinaMediaFiles();
