// The Y4M reader and the sample conversions on any input: the stream header,
// then frame after frame until the input ends or goes wrong, each frame
// converted to the filter's picture and back. Any crash or sanitizer report
// is a finding, and so is a reader failure without a message or a picture
// stored back unchanged that does not keep its samples bit for bit.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "host/pixel_yc.h"
#include "video/byte_source.h"
#include "video/frame_layout.h"
#include "video/picture_conversion.h"
#include "video/y4m_format.h"
#include "video/y4m_reader.h"

namespace {

// Frames larger than this are only parsed, not read, so that every input
// runs quickly; the header checks are the same for every size.
constexpr size_t kMostFrameBytes = size_t{1} << 20;

[[noreturn]] void Finding(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// A change on some pixels, as a filter would make.
void Touch(std::vector<PixelYC>& picture) {
    for (size_t i = 0; i < picture.size(); i += 5) picture[i].y = static_cast<int16_t>(picture[i].y ^ 0x5555);
    for (size_t i = 0; i < picture.size(); i += 7) picture[i].cb = static_cast<int16_t>(-picture[i].cb);
}

// The sample scales of a bit depth and range, built once for all the inputs
// that share them: a build fills two to four 65,536-entry tables, which would
// cost more than the rest of a run.
const FrameScales& ScalesFor(const Y4mFormat& format) {
    static std::map<std::pair<int, bool>, FrameScales> built;
    const std::pair<int, bool> key(format.bit_depth, format.full_range);
    auto found = built.find(key);
    if (found == built.end()) found = built.emplace(key, MakeFrameScales(format)).first;
    return found->second;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ByteSource source = MemorySource({data, size});
    Y4mFormat format;
    if (!ReadY4mHeader(source, &format).empty()) return 0;
    if (format.width < 1 || format.height < 1 || format.width > kMaxFrameSide ||
        format.height > kMaxFrameSide ||
        int64_t{format.width} * format.height > kMaxFramePixels) {
        Finding("header accepted with a frame size out of bounds");
    }
    const FrameLayout layout = LayoutOf(format);
    if (layout.frame_bytes > kMostFrameBytes) return 0;

    const FrameScales& scales = ScalesFor(format);
    const size_t pixels = static_cast<size_t>(format.width) * static_cast<size_t>(format.height);
    std::vector<uint8_t> samples(layout.frame_bytes);
    std::vector<uint8_t> stored(layout.frame_bytes);
    std::vector<PixelYC> picture(pixels);
    std::vector<PixelYC> filtered(pixels);
    for (;;) {
        const FrameReadResult read = ReadY4mFrame(source, samples.data(), samples.size());
        if (read.status == FrameRead::kEnd) return 0;
        if (read.status != FrameRead::kFrame) {
            if (read.message.empty()) Finding("reader failed without a message");
            return 0;
        }
        SamplesToPicture(layout, scales, samples.data(), picture.data());

        stored = samples;
        StoreChangedSamples(layout, scales, picture.data(), picture.data(), stored.data());
        if (stored != samples) Finding("storing an unchanged picture changed its samples");

        filtered = picture;
        Touch(filtered);
        StoreChangedSamples(layout, scales, picture.data(), filtered.data(), stored.data());
    }
}
