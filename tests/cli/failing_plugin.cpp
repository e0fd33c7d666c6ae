// A plug-in whose frame callback passes frames through unchanged and fails on
// frame 2, for the host's handling of a filter that gives up.
#include "host/filter_table.h"

namespace {

extern "C" int PassOrFail(FilterTable*, FrameProcInfo* info) { return info->frame == 2 ? 0 : 1; }

FilterTable MakeTable() {
    FilterTable table{};
    table.frame_callback = PassOrFail;
    return table;
}

FilterTable table = MakeTable();

}  // namespace

extern "C" __attribute__((visibility("default"))) FilterTable* GetFilterTable() { return &table; }
