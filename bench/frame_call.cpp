/*
 * Plays the host for one filter call on a synthetic clip of three frames. The constructor fills
 * the table and the frame info, and Run passes both to the frame callback, which can fetch
 * neighbour frames back through the edit handle.
 */
#include "bench/frame_call.h"

#include <algorithm>

namespace {

// The host side of one frame call: the clip stands behind the edit handle.
extern "C" int IsSaving(void*) { return 0; }
extern "C" int SetCacheSize(FilterTable*, int32_t, int32_t, int32_t, int32_t) { return 1; }
extern "C" PixelYC* GetCachedFrame(FilterTable*, void* edit_handle, int32_t frame) {
    auto* clip = static_cast<SyntheticClip*>(edit_handle);
    // Frames outside the clip repeat its ends: -1 gives frame 0 and 3 gives frame 2.
    return clip->frames[std::clamp(frame, 0, 2)].data();
}

}  // namespace

FrameCall::FrameCall(FilterTable* table, const Geometry& g, const Mode& mode)
    : table_(table),
      clip_(MakeSyntheticClip(g.width, g.height, ClipLook{g.streaks, mode.combed})),
      edit_(clip_.frames[1]),
      temp_(edit_.size()) {
    services_.is_saving = IsSaving;
    services_.set_cache_size = SetCacheSize;
    services_.get_cached_frame = GetCachedFrame;
    track_[kTrackPasses] = mode.passes;
    // The table keeps pointers into this object, so it must not be used after the object is gone.
    table_->track = track_;
    table_->check = check_;
    table_->host_services = &services_;
    table_->update_callback(table_);
    info_.width = info_.max_width = g.width;
    info_.height = info_.max_height = g.height;
    info_.frame = 1;
    info_.frame_count = 3;
    info_.edit_handle = &clip_;
}

int FrameCall::Run() {
    info_.edit_image = edit_.data();
    info_.temp_image = temp_.data();
    return table_->frame_callback(table_, &info_);
}
