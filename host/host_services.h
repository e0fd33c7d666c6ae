#pragma once

#include <cstddef>
#include <cstdint>

#include "host/pixel_yc.h"

struct FilterTable;

extern "C" {
using IsSavingFn = int (*)(void* edit_handle);
using SetCacheSizeFn = int (*)(FilterTable* table, int32_t max_width, int32_t max_height,
                               int32_t frames, int32_t flags);
// Returns the picture of `frame` in the layout of the frame being filtered,
// valid until the frame call returns. Read only; never freed by the filter.
using GetCachedFrameFn = PixelYC* (*)(FilterTable* table, void* edit_handle, int32_t frame);
}

// The host's table of service functions. The filter uses three entries; the
// others belong to the host and are kept only as placeholders for the layout.
struct HostServices {
    void* reserved_0[5];
    IsSavingFn is_saving;
    void* reserved_24[38];
    SetCacheSizeFn set_cache_size;
    GetCachedFrameFn get_cached_frame;
};

#if INTPTR_MAX == INT32_MAX
static_assert(offsetof(HostServices, is_saving) == 20);
static_assert(offsetof(HostServices, set_cache_size) == 176);
static_assert(offsetof(HostServices, get_cached_frame) == 180);
static_assert(sizeof(HostServices) == 184);
#endif
