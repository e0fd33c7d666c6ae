/*
 * Turns a Y4M file into a VapourSynth source clip, and writes a clip's frames out as a Y4M stream.
 * Reading loads the whole file once, records where each frame's samples start and hands that index
 * to the core, whose frame calls then only copy from it. Writing requests frames asynchronously.
 * The core's callback files each result by frame number under a lock, and the writing thread takes
 * them out in order, so frames may finish in any order.
 */
#include "y4m_clip.h"

#include <condition_variable>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>

#include "video/frame_layout.h"
#include "video/y4m_format.h"

namespace {

// Filled by Y4mFileClip before the filter exists and only read afterwards, so parallel frame calls
// need no lock. FileClipFree deletes it.
struct FileClip {
    std::string bytes;
    std::vector<size_t> frames;  // where each frame's samples start
    Y4mFormat format;
    FrameLayout layout;
    VSVideoInfo info{};
};

const VSFrame* VS_CC FileClipGetFrame(int n, int activation_reason, void* instance_data, void**, VSFrameContext*,
                                      VSCore* core, const VSAPI* vsapi) {
    // A source has no input frames to request, so the whole frame is made on the first activation.
    if (activation_reason != arInitial) return nullptr;
    const auto* d = static_cast<const FileClip*>(instance_data);
    VSFrame* frame = vsapi->newVideoFrame(&d->info.format, d->info.width, d->info.height, nullptr, core);
    const char* at = d->bytes.data() + d->frames[static_cast<size_t>(n)];
    for (int p = 0; p < d->info.format.numPlanes; ++p) {
        const size_t row_bytes = static_cast<size_t>(vsapi->getFrameWidth(frame, p)) * d->layout.bytes_per_sample;
        uint8_t* rows = vsapi->getWritePtr(frame, p);
        // The file's rows lie end to end while the frame's rows are a stride apart, so `at`
        // advances by the row's own bytes and runs on from one plane into the next. An 8-bit 4:2:0
        // frame 160 wide takes 160 bytes for each luma row and 80 for each chroma row.
        for (int r = 0; r < vsapi->getFrameHeight(frame, p); ++r, at += row_bytes) {
            std::memcpy(rows + r * vsapi->getStride(frame, p), at, row_bytes);
        }
    }
    VSMap* props = vsapi->getFramePropertiesRW(frame);
    const int field_based = d->format.interlace == Y4mInterlace::kTopFirst      ? 2
                            : d->format.interlace == Y4mInterlace::kBottomFirst ? 1
                            : d->format.interlace == Y4mInterlace::kProgressive ? 0
                                                                                 : -1;
    // For any other interlace value the property is left unset, which a filter can tell apart from
    // 0, progressive.
    if (field_based >= 0) vsapi->mapSetInt(props, "_FieldBased", field_based, maReplace);
    vsapi->mapSetInt(props, "_ColorRange", d->format.full_range ? 0 : 1, maReplace);
    vsapi->mapSetInt(props, "TestFrame", n, maReplace);
    return frame;
}

void VS_CC FileClipFree(void* instance_data, VSCore*, const VSAPI*) { delete static_cast<FileClip*>(instance_data); }

// The colour tag of Y4M for the clip's format: 420, 422p10, 411, mono16, ...
std::string ColourTag(const VSVideoFormat& format) {
    std::string tag;
    if (format.colorFamily == cfGray) {
        tag = "mono";
    } else {
        tag = format.subSamplingW == 0   ? "444"
              : format.subSamplingW == 2 ? "411"
              : format.subSamplingH == 0 ? "422"
                                         : "420";
        // Only colour tags put a "p" before the depth: 10-bit 4:2:2 gives 422p10, 16-bit gray
        // gives mono16, and 8-bit formats have no suffix.
        if (format.bitsPerSample > 8) tag += "p";
    }
    if (format.bitsPerSample > 8) tag += std::to_string(format.bitsPerSample);
    return tag;
}

// The frames that the core hands back, by number, until they are written.
struct Delivery {
    // Guards both maps, which the core's threads fill while the writer empties them. A finished
    // request is in exactly one of them.
    std::mutex lock;
    std::condition_variable done;
    std::map<int, const VSFrame*> frames;
    std::map<int, std::string> errors;
};

void VS_CC FrameDone(void* user_data, const VSFrame* frame, int n, VSNode*, const char* error) {
    auto* delivery = static_cast<Delivery*>(user_data);
    const std::lock_guard<std::mutex> hold(delivery->lock);
    if (frame != nullptr) {
        delivery->frames[n] = frame;
    } else {
        delivery->errors[n] = error != nullptr ? error : "no frame and no message";
    }
    // Notified with the lock still held, so the writer cannot wake, return and destroy the
    // Delivery on its stack before this call is done with it.
    delivery->done.notify_all();
}

}  // namespace

VSNode* Y4mFileClip(const std::string& path, VSCore* core, const VSAPI* vsapi, std::string* error) {
    auto* d = new FileClip;
    // Only for use before createVideoFilter2, since from then on the clip's data belongs to the
    // filter.
    auto fail = [&](const std::string& message) -> VSNode* {
        delete d;
        *error = path + ": " + message;
        return nullptr;
    };
    std::ifstream file(path, std::ios::binary);
    if (!file) return fail("cannot open it");
    d->bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    const size_t header_end = d->bytes.find('\n');
    if (header_end == std::string::npos) return fail("no stream header");
    if (std::string problem = ParseY4mHeader(std::string_view(d->bytes).substr(0, header_end), &d->format);
        !problem.empty()) {
        return fail(problem);
    }
    d->layout = LayoutOf(d->format);
    for (size_t at = header_end + 1; at < d->bytes.size();) {
        const size_t line_end = d->bytes.find('\n', at);
        // The subtraction cannot wrap, as line_end is inside the file. With frames of 28800 bytes,
        // a marker line followed by 28799 bytes is refused, and one followed by exactly 28800 ends
        // the loop.
        if (line_end == std::string::npos || d->bytes.size() - (line_end + 1) < d->layout.frame_bytes) {
            return fail("the file ends inside frame " + std::to_string(d->frames.size()));
        }
        d->frames.push_back(line_end + 1);
        at = line_end + 1 + d->layout.frame_bytes;
    }
    if (d->frames.empty()) return fail("no frames");
    const Y4mFormat& f = d->format;
    if (!vsapi->queryVideoFormat(&d->info.format, f.has_chroma ? cfYUV : cfGray, stInteger, f.bit_depth,
                                 f.has_chroma ? f.chroma_shift_x : 0, f.has_chroma ? f.chroma_shift_y : 0, core)) {
        return fail("no VapourSynth format for it");
    }
    d->info.width = f.width;
    d->info.height = f.height;
    d->info.numFrames = static_cast<int>(d->frames.size());
    d->info.fpsNum = 25;
    d->info.fpsDen = 1;
    return vsapi->createVideoFilter2("Y4mFileClip", &d->info, FileClipGetFrame, FileClipFree, fmParallel, nullptr,
                                     0, d, core);
}

std::string WriteY4mClip(VSNode* node, int ahead, std::FILE* file, const VSAPI* vsapi) {
    const VSVideoInfo* info = vsapi->getVideoInfo(node);
    std::fprintf(file, "YUV4MPEG2 W%d H%d F%lld:%lld Ip A1:1 C%s\n", info->width, info->height,
                 static_cast<long long>(info->fpsNum), static_cast<long long>(info->fpsDen),
                 ColourTag(info->format).c_str());
    Delivery delivery;
    int requested = 0;
    // Keeps at most `ahead` frames requested but not yet written, which bounds the memory held.
    // With `ahead` 4, frames 0 to 3 go out first, and frame 4 once frame 0 is written. `ahead`
    // must be at least 1, or the wait below would have nothing to wait for.
    auto request_more = [&](int written) {
        while (requested < info->numFrames && requested < written + ahead) {
            vsapi->getFrameAsync(requested++, node, FrameDone, &delivery);
        }
    };
    std::string error;
    int written = 0;
    request_more(0);
    for (; written < info->numFrames; ++written) {
        const VSFrame* frame = nullptr;
        {
            std::unique_lock<std::mutex> hold(delivery.lock);
            delivery.done.wait(hold, [&] {
                return delivery.frames.count(written) != 0 || delivery.errors.count(written) != 0;
            });
            if (delivery.errors.count(written) != 0) {
                error = "frame " + std::to_string(written) + ": " + delivery.errors[written];
                // The error stays in its map, because the final wait counts it among the requests
                // that have come back.
                break;
            }
            frame = delivery.frames[written];
            delivery.frames.erase(written);
        }
        std::fputs("FRAME\n", file);
        for (int p = 0; p < info->format.numPlanes; ++p) {
            const size_t row_bytes =
                static_cast<size_t>(vsapi->getFrameWidth(frame, p)) * static_cast<size_t>(info->format.bytesPerSample);
            const uint8_t* rows = vsapi->getReadPtr(frame, p);
            for (int r = 0; r < vsapi->getFrameHeight(frame, p); ++r) {
                std::fwrite(rows + r * vsapi->getStride(frame, p), 1, row_bytes, file);
            }
        }
        // The callback received the frame as ours to free, and freeing it before asking for more
        // keeps the bound.
        vsapi->freeFrame(frame);
        request_more(written + 1);
    }
    // Every request still out must come back before the node may go.
    std::unique_lock<std::mutex> hold(delivery.lock);
    delivery.done.wait(hold, [&] {
        // Written frames have left the map, so what remains must equal the requests not written.
        // If frame 2 fails with `ahead` 4, six were requested and two written, so four entries are
        // awaited: frames 2 to 5. After a full run both sides are 0.
        return static_cast<int>(delivery.frames.size() + delivery.errors.size()) == requested - written;
    });
    for (auto& [n, frame] : delivery.frames) vsapi->freeFrame(frame);
    return error;
}
