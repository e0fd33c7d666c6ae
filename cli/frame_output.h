#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>

#include "video/frame_stream.h"

// The output stream as rokina writes it, frame by frame. A reader waiting at
// the other end (a pipe, a socket, a terminal) gets each frame as soon as it
// is complete; a file is written in large pieces. When writing fails (a full
// disk), a regular file is cut back to the end of its last complete frame, so
// that it never ends inside a frame.
class FrameOutput {
public:
    // `path` "-" is standard output. Null when the file cannot be opened
    // (errno says why).
    static std::unique_ptr<FrameOutput> Open(const std::string& path);
    ~FrameOutput();
    FrameOutput(const FrameOutput&) = delete;
    FrameOutput& operator=(const FrameOutput&) = delete;

    std::FILE* File() const { return file_; }

    // After each frame, and after the stream header (`frame` false): what was
    // written so far ends complete. False when flushing it to a live reader
    // failed (errno says why).
    bool Completed(bool frame = true);

    // The frames that are in the output for sure, all the way to the file
    // (a file holds at least these after a crash): every frame handed over
    // when each is flushed or the output cannot say, else those before the
    // last buffer's worth.
    int64_t FramesOut() const { return live_ || !seekable_ ? frames_ : ends_.front().frames; }

    struct Closed {
        std::string error;         // the final flush's, or empty
        int64_t frames_kept = -1;  // when the file had to be cut back: the frames it keeps
    };
    // Flushes the stream and closes it (standard output stays open). After a
    // failed write (`failed`, or this flush), a regular file is cut back to
    // its last complete frame.
    Closed Close(bool failed);

private:
    FrameOutput(std::FILE* file, bool standard);

    std::FILE* file_;
    bool standard_;
    bool live_ = false;      // a reader waits at the other end: flush every frame
    bool seekable_ = false;  // a regular file, which can be cut back
    // The ends of complete frames that may not all be in the file yet (the
    // stream's buffer holds the rest), with the frames before each: the
    // first is always in the file.
    struct End {
        int64_t offset;
        int64_t frames;
    };
    std::deque<End> ends_{End{0, 0}};
    int64_t frames_ = 0;
};

// A sink whose every frame, once written, is one the output can end after.
class CompleteFrameSink : public FrameSink {
public:
    CompleteFrameSink(FrameSink& sink, FrameOutput& output) : sink_(sink), output_(output) {}
    std::string Write(const FrameTags& tags, const uint8_t* samples) override;
    std::string Finish() override { return sink_.Finish(); }

private:
    FrameSink& sink_;
    FrameOutput& output_;
};
