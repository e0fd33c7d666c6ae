/*
 * Holds the samples of a whole clip and converts frames to PixelYC pictures on demand, in a small
 * least-recently-used store. Read must have delivered at least one frame before Picture is called,
 * since Picture clamps to the last frame. The C callbacks reach the same store: the edit handle
 * they get is an EditorSession, whose clip answers get_cached_frame.
 */
#include "editor_host/editor_clip.h"

#include <algorithm>

namespace {

// What the editor leaves around a frame in its buffers.
constexpr PixelYC kStale{-5555, 777, -777};

extern "C" int IsSaving(void* edit_handle) { return static_cast<EditorSession*>(edit_handle)->saving; }

extern "C" int SetCacheSize(FilterTable*, int32_t, int32_t, int32_t, int32_t) { return 1; }

extern "C" PixelYC* GetCachedFrame(FilterTable*, void* edit_handle, int32_t frame) {
    // The filter only reads the pictures; the interface hands them out non-const.
    return const_cast<PixelYC*>(static_cast<EditorSession*>(edit_handle)->clip->Picture(frame));
}

}  // namespace

EditorClip::EditorClip(FrameCodec codec, int32_t margin) : codec_(std::move(codec)), margin_(margin) {}

std::string EditorClip::Read(FrameSource& source) {
    while (true) {
        std::vector<uint8_t> frame(codec_.frame_bytes);
        FrameTags tags;
        const FrameReadResult read = source.Read(frame.data(), &tags);
        if (read.status == FrameRead::kEnd) return {};
        if (read.status != FrameRead::kFrame) {
            // The number of frames kept so far is the failing frame's number, counted from 0.
            return "frame " + std::to_string(samples_.size()) + ": " + read.message;
        }
        samples_.push_back(std::move(frame));
        tags_.push_back(std::move(tags));
    }
}

const PixelYC* EditorClip::Picture(int32_t frame) {
    frame = std::clamp(frame, 0, frame_count() - 1);
    Kept* slot = &kept_[0];
    for (Kept& kept : kept_) {
        if (kept.frame == frame) {
            kept.used = ++uses_;
            return kept.image.get();
        }
        // Slots not yet filled have `used` at 0, below any counted use, so they are taken before a
        // kept picture is overwritten.
        if (kept.used < slot->used) slot = &kept;
    }
    if (!slot->image) slot->image = std::make_unique<PixelYC[]>(image_pixels());
    const size_t pixels = static_cast<size_t>(width()) * static_cast<size_t>(height());
    std::vector<PixelYC> picture(pixels), copy(pixels);
    codec_.to_picture(samples(frame).data(), picture.data(), copy.data(), ChromaRows::kFrame, {});  // the editor hands whole frames
    std::fill_n(slot->image.get(), image_pixels(), kStale);
    // Rows are width() apart in `picture` but max_width() apart in the slot, so each is copied
    // alone and the margin stays stale: with width 720 and margin 16, row 1 starts at pixel 736.
    for (int32_t r = 0; r < height(); ++r) {
        std::copy_n(picture.data() + static_cast<size_t>(r) * static_cast<size_t>(width()), width(),
                    slot->image.get() + static_cast<size_t>(r) * static_cast<size_t>(max_width()));
    }
    slot->frame = frame;
    slot->used = ++uses_;
    return slot->image.get();
}

HostServices EditorServices() {
    HostServices services{};
    services.is_saving = IsSaving;
    services.set_cache_size = SetCacheSize;
    services.get_cached_frame = GetCachedFrame;
    return services;
}
