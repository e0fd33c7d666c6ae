#include "cli/frame_output.h"

#include <cerrno>
#include <cstring>

#include "cli/stream_buffer.h"

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

int64_t Position(std::FILE* file) {
#ifdef _WIN32
    return _ftelli64(file);
#else
    return ftello(file);
#endif
}

// The file behind a stream, for after the stream is closed; -1 if none.
int DuplicateDescriptor(std::FILE* file) {
#ifdef _WIN32
    return _dup(_fileno(file));
#else
    return dup(fileno(file));
#endif
}

// Cuts the file to the last of `ends` that it holds completely, then closes
// it. Returns the frames it keeps when it cut anything, else -1.
template <typename Ends>
int64_t CutAndClose(int descriptor, const Ends& ends) {
#ifdef _WIN32
    struct _stat64 status {};
    const int64_t size = _fstat64(descriptor, &status) == 0 ? status.st_size : -1;
#else
    struct stat status {};
    const int64_t size = fstat(descriptor, &status) == 0 ? status.st_size : -1;
#endif
    auto end = ends.front();
    for (const auto& complete : ends) {
        if (complete.offset <= size) end = complete;
    }
    const bool cut = size > end.offset;
    if (cut) {
#ifdef _WIN32
        _chsize_s(descriptor, end.offset);
#else
        (void)!ftruncate(descriptor, static_cast<off_t>(end.offset));
#endif
    }
#ifdef _WIN32
    _close(descriptor);
#else
    close(descriptor);
#endif
    return cut ? end.frames : -1;
}

}  // namespace

std::unique_ptr<FrameOutput> FrameOutput::Open(const std::string& path) {
    const bool standard = path == "-";
    std::FILE* file = standard ? stdout : std::fopen(path.c_str(), "wb");
    if (file == nullptr) return nullptr;
    GiveLargeBuffer(file, StreamRole::kOutput);
    return std::unique_ptr<FrameOutput>(new FrameOutput(file, standard));
}

FrameOutput::FrameOutput(std::FILE* file, bool standard) : file_(file), standard_(standard) {
#ifdef _WIN32
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    const DWORD type = GetFileType(handle);
    live_ = type == FILE_TYPE_PIPE || type == FILE_TYPE_CHAR;
    seekable_ = type == FILE_TYPE_DISK;
#else
    struct stat status {};
    if (fstat(fileno(file), &status) == 0) {
        live_ = S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode) || isatty(fileno(file)) != 0;
        seekable_ = S_ISREG(status.st_mode);
    }
#endif
    if (seekable_) ends_.front().offset = Position(file);  // standard output may start further on
    if (ends_.front().offset < 0) seekable_ = false;
}

FrameOutput::~FrameOutput() {
    if (!standard_) std::fclose(file_);
}

bool FrameOutput::Completed(bool frame) {
    frames_ += frame;
    if (live_ && std::fflush(file_) != 0) return false;
    if (!seekable_) return true;
    const int64_t end = Position(file_);
    if (end < 0) return true;
    ends_.push_back(End{end, frames_});
    // At most a buffer's worth waits in the stream; anything before is in the file.
    while (ends_.size() >= 2 && ends_[1].offset <= end - static_cast<int64_t>(kStreamBuffer)) ends_.pop_front();
    return true;
}

FrameOutput::Closed FrameOutput::Close(bool failed) {
    Closed closed;
    std::string& error = closed.error;
    if (std::fflush(file_) != 0) {
        error = std::string("cannot write the output: ") + std::strerror(errno);
        failed = true;
    }
    if (failed && seekable_) {
        // The stream may still hold bytes that closing it writes, so the file
        // is cut once the stream is closed (standard output too: nothing
        // more is written to it).
        const int descriptor = DuplicateDescriptor(file_);
        std::fclose(file_);
        standard_ = true;  // closed: nothing for the destructor
        if (descriptor >= 0) closed.frames_kept = CutAndClose(descriptor, ends_);
        return closed;
    }
    if (!standard_) {
        if (std::fclose(file_) != 0 && error.empty()) {
            error = std::string("cannot write the output: ") + std::strerror(errno);
        }
        standard_ = true;
    }
    return closed;
}

std::string CompleteFrameSink::Write(const FrameTags& tags, const uint8_t* samples) {
    std::string error = sink_.Write(tags, samples);
    if (error.empty() && !output_.Completed()) error = std::string("cannot write the output: ") + std::strerror(errno);
    return error;
}
