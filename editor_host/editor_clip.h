#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cli/frame_codec.h"
#include "host/host_services.h"
#include "host/pixel_yc.h"
#include "video/frame_stream.h"

// A clip as the host editor holds it for its filters: every frame's samples
// in memory, and the frames' pictures in the editor's layout (`max_width` ×
// `max_height` pixels, the frame in the top left corner, stale pixels
// around it), converted when first asked for and kept for a few frames.
class EditorClip {
public:
    EditorClip(FrameCodec codec, int32_t margin);

    // Reads every frame of `source`; an empty string, or what is wrong.
    std::string Read(FrameSource& source);

    int32_t frame_count() const { return static_cast<int32_t>(samples_.size()); }
    int32_t width() const { return codec_.width; }
    int32_t height() const { return codec_.height; }
    int32_t max_width() const { return codec_.width + margin_; }
    int32_t max_height() const { return codec_.height + margin_; }
    size_t image_pixels() const { return static_cast<size_t>(max_width()) * static_cast<size_t>(max_height()); }
    const FrameCodec& codec() const { return codec_; }
    const std::vector<uint8_t>& samples(int32_t frame) const { return samples_[static_cast<size_t>(frame)]; }
    const FrameTags& tags(int32_t frame) const { return tags_[static_cast<size_t>(frame)]; }

    // The picture of `frame` in the editor's layout; outside the clip, the
    // nearest frame in it. Valid until more than kKeptPictures other frames
    // have been asked for since.
    const PixelYC* Picture(int32_t frame);
    static constexpr size_t kKeptPictures = 4;

private:
    struct Kept {
        int32_t frame = -1;
        uint64_t used = 0;
        std::unique_ptr<PixelYC[]> image;
    };

    FrameCodec codec_;
    int32_t margin_;
    std::vector<std::vector<uint8_t>> samples_;
    std::vector<FrameTags> tags_;
    Kept kept_[kKeptPictures];
    uint64_t uses_ = 0;
};

// What the editor offers its filters, serving the EditorClip that the frame
// record's edit handle points to; `saving` is what is_saving answers.
struct EditorSession {
    EditorClip* clip;
    int saving;
};
HostServices EditorServices();
