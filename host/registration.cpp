#include "host/registration.h"

#include "engine/engine.h"

namespace {

// Constant-initialised, so that loading the plug-in runs none of our code.
constinit FilterTable filter_table = FilterRecord(kDisplayNameSjis, kCheckCount, kCheckLabels.data(),
                                                  kCheckInitial.data(), FilterProc, kVersionLineSjis.data());

}  // namespace

extern "C" FilterTable* ROKINA_STDCALL GetFilterTable() { return &filter_table; }
