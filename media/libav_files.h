/*
 * Declares the libav-backed reader and writer of capture files. Each class is built through its
 * static Open and keeps its working data behind a State pointer, so that including this header
 * brings in no libav header. A sink works on the state of the source it was opened on.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "media/media_file.h"

// The media files of the module, read and written through libav.

class LibavSink;

class LibavSource final : public MediaSource {
public:
    static std::unique_ptr<MediaSource> Open(const std::string& path, const MediaReadOptions& options,
                                             MediaError* error);
    ~LibavSource() override;

    FrameReadResult Read(uint8_t* samples, FrameTags* tags) override;
    const Y4mFormat& Format() const override;
    double DurationSeconds() const override;
    std::string Describe() const override;
    std::vector<std::string> TakeDecodingErrors() override;

    struct State;

private:
    explicit LibavSource(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
    // LibavSink::Open reaches through state_ for the open input, the decoder and the queue of
    // packets to copy.
    friend class LibavSink;
};

class LibavSink final : public MediaSink {
public:
    // `source` is a LibavSource.
    static std::unique_ptr<MediaSink> Open(const std::string& path, MediaSource& source,
                                           const MediaWriteOptions& options, MediaError* error);
    ~LibavSink() override;

    std::string Write(const FrameTags& tags, const uint8_t* samples) override;
    std::string Finish() override;
    std::string Describe() const override;

    struct State;

private:
    explicit LibavSink(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};
