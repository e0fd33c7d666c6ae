/*
 * Answers the host's calls straight from the clip behind the edit handle, keeping no state of its
 * own, so that clip must outlive the calls.
 */
#include "plugin/tests/fake_host.h"

#include "plugin/tests/clip.h"

namespace {

extern "C" int IsSaving(void* edit_handle) { return static_cast<Clip*>(edit_handle)->saving; }

extern "C" int SetCacheSize(FilterTable*, int32_t, int32_t, int32_t, int32_t) { return 1; }

extern "C" PixelYC* GetCachedFrame(FilterTable*, void* edit_handle, int32_t frame) {
    auto* clip = static_cast<Clip*>(edit_handle);
    // Checked before the cast to size_t, which would turn -1 into a huge index.
    if (frame < 0 || frame >= static_cast<int32_t>(clip->frames.size())) return nullptr;
    return clip->frames[static_cast<size_t>(frame)].data();
}

}  // namespace

HostServices FakeHostServices() {
    HostServices services{};
    services.is_saving = IsSaving;
    services.set_cache_size = SetCacheSize;
    services.get_cached_frame = GetCachedFrame;
    return services;
}
