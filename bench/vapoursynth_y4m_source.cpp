// rokinabench.Y4mSource(path): a Y4M file as a VapourSynth clip, for
// bench/vapoursynth_speed.sh, so that the clip comes from a source plugin
// as it would in a user's script (VapourSynth has no file source of its
// own). Frames are read with pread straight into the planes of new frames,
// on VapourSynth's threads; the stream's interlace tag becomes each frame's
// _FieldBased and its range _ColorRange.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <VapourSynth4.h>

#include "video/frame_layout.h"
#include "video/y4m_format.h"

namespace {

// One instance serves one clip. CreateSource fills it, the frame threads then only read it, and
// SourceFree ends it; that is why SourceGetFrame takes it as const and needs no lock.
struct Y4mSource {
    int file = -1;
    Y4mFormat format;
    FrameLayout layout;
    VSVideoInfo info{};
    std::vector<off_t> frames;  // where each frame's samples start
};

// Reads the line that starts at `at`, without its line end; false at the end of the file.
bool ReadLine(int file, off_t at, std::string* line) {
    line->clear();
    char c = 0;
    // pread takes its own offset and leaves the file position alone. Reading byte by byte stops
    // right at the line end, ahead of the binary samples.
    while (pread(file, &c, 1, at++) == 1) {
        if (c == '\n') return true;
        line->push_back(c);
    }
    // A last line without a line end also counts as the end of the file, though `line` then holds
    // what was read of it.
    return false;
}

// Rows of `row_bytes` each, `stride` apart in memory; one read when they follow one another.
bool ReadPlaneRows(int file, off_t at, uint8_t* rows, ptrdiff_t stride, size_t row_bytes, int32_t count) {
    // Without padding the whole plane is one block: 720 bytes by 480 rows is a single read of
    // 345600 bytes. With padding each row is read to its own place, since the file holds no
    // padding.
    if (stride == static_cast<ptrdiff_t>(row_bytes)) {
        const size_t bytes = row_bytes * static_cast<size_t>(count);
        return pread(file, rows, bytes, at) == static_cast<ssize_t>(bytes);
    }
    for (int32_t r = 0; r < count; ++r) {
        if (pread(file, rows + r * stride, row_bytes, at + static_cast<off_t>(r * row_bytes)) !=
            static_cast<ssize_t>(row_bytes)) {
            return false;
        }
    }
    return true;
}

// Runs on several threads at once for different `n`. It reads the planes from the offset that
// CreateSource recorded, then sets the frame's properties.
const VSFrame* VS_CC SourceGetFrame(int n, int activation_reason, void* instance_data, void**,
                                    VSFrameContext* frame_ctx, VSCore* core, const VSAPI* vsapi) {
    // This filter requests no frames from other clips, so the first activation does all the work.
    if (activation_reason != arInitial) return nullptr;
    const auto* d = static_cast<const Y4mSource*>(instance_data);
    VSFrame* frame = vsapi->newVideoFrame(&d->info.format, d->info.width, d->info.height, nullptr, core);
    off_t at = d->frames[static_cast<size_t>(n)];
    const size_t sample = d->layout.bytes_per_sample;
    // The planes follow one another in the file without gaps, so `at` moves on by each plane's
    // size. Planes after the first use the chroma size.
    for (int p = 0; p < d->info.format.numPlanes; ++p) {
        const int32_t width = p == 0 ? d->layout.width : d->layout.chroma_width;
        const int32_t height = p == 0 ? d->layout.height : d->layout.chroma_height;
        const size_t row_bytes = static_cast<size_t>(width) * sample;
        if (!ReadPlaneRows(d->file, at, vsapi->getWritePtr(frame, p), vsapi->getStride(frame, p), row_bytes,
                           height)) {
            // The new frame belongs to this function until it is returned, so a failed read must
            // release it.
            vsapi->freeFrame(frame);
            vsapi->setFilterError("Y4mSource: the file ends inside a frame", frame_ctx);
            return nullptr;
        }
        at += static_cast<off_t>(row_bytes * static_cast<size_t>(height));
    }
    VSMap* props = vsapi->getFramePropertiesRW(frame);
    // In VapourSynth 2 means top field first, 1 bottom field first and 0 progressive. With any
    // other interlace value the property stays unset.
    if (d->format.interlace == Y4mInterlace::kTopFirst) vsapi->mapSetInt(props, "_FieldBased", 2, maReplace);
    if (d->format.interlace == Y4mInterlace::kBottomFirst) vsapi->mapSetInt(props, "_FieldBased", 1, maReplace);
    if (d->format.interlace == Y4mInterlace::kProgressive) vsapi->mapSetInt(props, "_FieldBased", 0, maReplace);
    // Here 0 is full range and 1 is limited.
    vsapi->mapSetInt(props, "_ColorRange", d->format.full_range ? 0 : 1, maReplace);
    return frame;
}

void VS_CC SourceFree(void* instance_data, VSCore*, const VSAPI*) {
    auto* d = static_cast<Y4mSource*>(instance_data);
    close(d->file);
    delete d;
}

void VS_CC CreateSource(const VSMap* in, VSMap* out, void*, VSCore* core, const VSAPI* vsapi) {
    // The registered signature makes `path` a required argument, so no error variable is passed.
    const char* path = vsapi->mapGetData(in, "path", 0, nullptr);
    auto* d = new Y4mSource;
    // For failures before createVideoFilter only: it closes the file and deletes `d`, which later
    // belongs to the filter and is released by SourceFree.
    auto fail = [&](const std::string& message) {
        if (d->file >= 0) close(d->file);
        delete d;
        vsapi->mapSetError(out, ("Y4mSource: " + message).c_str());
    };
    d->file = open(path, O_RDONLY);
    if (d->file < 0) return fail(std::string("cannot open ") + path);
    std::string line;
    if (!ReadLine(d->file, 0, &line)) return fail("no stream header");
    if (std::string error = ParseY4mHeader(line, &d->format); !error.empty()) return fail(error);
    d->layout = LayoutOf(d->format);
    // The 1 is for the line end, which ReadLine leaves out.
    off_t at = static_cast<off_t>(line.size() + 1);
    // Only the frame header lines are read; the samples are skipped. With a 60-character stream
    // header the first frame header starts at 61, and if it is 5 characters long its samples start
    // at 67. A frame cut short at the end is still listed, and its request fails in
    // SourceGetFrame.
    while (ReadLine(d->file, at, &line)) {
        at += static_cast<off_t>(line.size() + 1);
        d->frames.push_back(at);
        at += static_cast<off_t>(d->layout.frame_bytes);
    }
    if (d->frames.empty()) return fail("no frames");
    const Y4mFormat& f = d->format;
    // A gray clip has no chroma planes, so its subsampling is given as zero.
    if (!vsapi->queryVideoFormat(&d->info.format, f.has_chroma ? cfYUV : cfGray, stInteger, f.bit_depth,
                                 f.has_chroma ? f.chroma_shift_x : 0, f.has_chroma ? f.chroma_shift_y : 0,
                                 core)) {
        return fail("no VapourSynth format for " + line);
    }
    d->info.width = f.width;
    d->info.height = f.height;
    d->info.numFrames = static_cast<int>(d->frames.size());
    d->info.fpsNum = 25;
    d->info.fpsDen = 1;
    // From here the filter owns `d`. fmParallel allows frame calls to overlap, which holds as long
    // as SourceGetFrame changes nothing in `d`.
    vsapi->createVideoFilter(out, "Y4mSource", &d->info, SourceGetFrame, SourceFree, fmParallel, nullptr, 0, d,
                             core);
}

}  // namespace

VS_EXTERNAL_API(void) VapourSynthPluginInit2(VSPlugin* plugin, const VSPLUGINAPI* vspapi) {
    vspapi->configPlugin("org.rokina.bench.y4msource", "rokinabench", "Y4M files for rokina's benchmarks",
                         VS_MAKE_VERSION(1, 0), VAPOURSYNTH_API_VERSION, 0, plugin);
    vspapi->registerFunction("Y4mSource", "path:data;", "clip:vnode;", CreateSource, nullptr, plugin);
}
