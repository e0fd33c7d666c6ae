// The registration record of rokina_plus.auf, the second plug-in: the same
// kind of record as rokina.auf's, with its own name and the check boxes of
// the frame path of rokina's defaults.
#include "frame_host/editor_frame.h"
#include "host/registration.h"

namespace {

extern "C" int PlusFilterProc(FilterTable* table, FrameProcInfo* info) {
    return RepairEditorFrame(table, info, Thresholds{spike_level, still_level, comb_level});
}

// Constant-initialised, so that loading the plug-in runs none of our code.
constinit FilterTable filter_table =
    FilterRecord(kPlusDisplayNameSjis.data(), kPlusCheckCount, kPlusCheckLabels.data(), kPlusCheckInitial.data(),
                 PlusFilterProc, kPlusVersionLineSjis.data());

}  // namespace

extern "C" FilterTable* ROKINA_STDCALL GetFilterTable() { return &filter_table; }
