/*
 * Plays the host in tests of the filter: each service records its arguments in calls and, where it
 * has something to serve, answers from the fake's own fields. The constructor wires the filter
 * table to the settings arrays and the three service functions, so a FakeHost is ready for the
 * filter once built. Those functions are static and find their FakeHost through what the filter
 * passes back, the table pointer or the edit handle.
 */
#include "tests/fake_host.h"

#include <algorithm>
#include <type_traits>

// From casts a table pointer to the Slot around it, which works only while the table is the first
// member and Slot is standard layout, so FilterTable must be too.
static_assert(std::is_standard_layout_v<FilterTable>);

std::ostream& operator<<(std::ostream& out, const HostCall& call) {
    static const char* const kNames[] = {"set_cache_size", "get_cached_frame", "is_saving"};
    out << kNames[call.service] << "(table " << call.table << ", handle " << call.edit_handle;
    for (int32_t arg : call.args) out << ", " << arg;
    return out << ")";
}

FakeHost::FakeHost() {
    std::copy(kTrackInitial.begin(), kTrackInitial.end(), track);
    // Zeroed first, because kCheckInitial need not fill the whole array.
    std::fill(std::begin(check), std::end(check), 0);
    std::copy(kCheckInitial.begin(), kCheckInitial.end(), check);
    services_.is_saving = &IsSaving;
    services_.set_cache_size = &SetCacheSize;
    services_.get_cached_frame = &GetCachedFrame;
    slot_.table.track = track;
    slot_.table.check = check;
    slot_.table.host_services = &services_;
    slot_.host = this;
}

FrameProcInfo FakeHost::FrameRecord(TestImage& edit, TestImage& temp, int32_t frame,
                                    int32_t frame_count) {
    FrameProcInfo info = FrameOf(edit, temp);
    info.frame = frame;
    info.frame_count = frame_count;
    info.edit_handle = edit_handle();
    return info;
}

FakeHost& FakeHost::From(FilterTable* table) { return *reinterpret_cast<Slot*>(table)->host; }

int FakeHost::SetCacheSize(FilterTable* table, int32_t max_width, int32_t max_height,
                           int32_t frames, int32_t flags) {
    From(table).calls.push_back(
        {HostCall::kSetCacheSize, table, nullptr, {max_width, max_height, frames, flags}});
    return 1;
}

PixelYC* FakeHost::GetCachedFrame(FilterTable* table, void* edit_handle, int32_t frame) {
    FakeHost& host = From(table);
    host.calls.push_back({HostCall::kGetCachedFrame, table, edit_handle, {frame}});
    const auto served = host.frames.find(frame);
    // The host's pictures are read only to the filter; the interface is not const.
    return served == host.frames.end() ? nullptr : const_cast<PixelYC*>(served->second);
}

int FakeHost::IsSaving(void* edit_handle) {
    FakeHost& host = *static_cast<FakeHost*>(edit_handle);
    host.calls.push_back({HostCall::kIsSaving, nullptr, edit_handle, {}});
    return host.saving;
}
