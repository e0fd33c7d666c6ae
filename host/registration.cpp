#include "host/registration.h"

#include "engine/engine.h"
#include "host/settings.h"
#include "host/thresholds.h"

namespace {

// Constant-initialised, so that loading the plug-in runs none of our code.
constinit FilterTable filter_table = {
    .flag_bits = 0x80000,
    .reserved_4 = 0,
    .reserved_8 = 0,
    .display_name = kDisplayNameSjis,
    .track_count = kTrackCount,
    .track_labels = kTrackLabels.data(),
    .track_initial = kTrackInitial.data(),
    .track_min_values = kTrackMinimum.data(),
    .track_max_values = kTrackMaximum.data(),
    .check_count = kCheckCount,
    .check_labels = kCheckLabels.data(),
    .check_initial = kCheckInitial.data(),
    .frame_callback = FilterProc,
    .reserved_52 = 0,
    .reserved_56 = 0,
    .update_callback = FilterUpdate,
    .reserved_64 = 0,
    .track = nullptr,  // filled by the host
    .check = nullptr,  // filled by the host
    .reserved_76 = 0,
    .reserved_80 = 0,
    .version_line = kVersionLineSjis.data(),
    .reserved_88 = 0,
    .reserved_92 = 0,
    .host_services = nullptr,  // filled by the host
    .reserved_100 = {},
};

}  // namespace

extern "C" FilterTable* ROKINA_STDCALL GetFilterTable() { return &filter_table; }
