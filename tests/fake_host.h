#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <vector>

#include "engine/engine.h"
#include "host/thresholds.h"
#include "tests/test_image.h"

// One call the filter made to a host service, with its arguments.
struct HostCall {
    enum Service { kSetCacheSize, kGetCachedFrame, kIsSaving };
    Service service;
    const FilterTable* table;   // null for is_saving, which gets no table
    void* edit_handle;          // null for set_cache_size, which gets no handle
    std::vector<int32_t> args;  // the integer arguments, in order

    bool operator==(const HostCall&) const = default;
};
std::ostream& operator<<(std::ostream& out, const HostCall& call);

// A host for FilterProc: it owns the filter's FilterTable with the settings
// and a HostServices whose three entries record every call and serve the
// clip's frames from memory. The edit handle it hands out leads back to it.
class FakeHost {
 public:
    FakeHost();
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    FilterTable* table() { return &slot_.table; }
    void* edit_handle() { return this; }

    // The record of frame `frame` of a clip of `frame_count` frames, with its
    // picture at `edit` and `temp` as the second buffer.
    FrameProcInfo FrameRecord(TestImage& edit, TestImage& temp, int32_t frame, int32_t frame_count);

    int Update() { return FilterUpdate(table()); }
    int Process(FrameProcInfo* info) { return FilterProc(table(), info); }

    int32_t track[kTrackCount];
    int32_t check[kPlusCheckCount];  // room for the check boxes of either plug-in
    std::map<int32_t, const PixelYC*> frames;  // what get_cached_frame serves; null elsewhere
    int saving = 0;                            // what is_saving returns
    std::vector<HostCall> calls;

 private:
    // The table first, so that the table pointer the services get leads here.
    struct Slot {
        FilterTable table;
        FakeHost* host;
    };
    static FakeHost& From(FilterTable* table);
    static int SetCacheSize(FilterTable* table, int32_t max_width, int32_t max_height,
                            int32_t frames, int32_t flags);
    static PixelYC* GetCachedFrame(FilterTable* table, void* edit_handle, int32_t frame);
    static int IsSaving(void* edit_handle);

    Slot slot_{};
    HostServices services_{};
};
