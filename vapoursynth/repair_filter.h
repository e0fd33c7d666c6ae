#pragma once

#include <VapourSynth4.h>

// rokina.Repair(clip, ...): creates one instance of the filter, with the
// settings of this call, and appends its clip to `out`, or sets an error on
// `out` that names the argument or format it refuses.
void VS_CC CreateRepair(const VSMap* in, VSMap* out, void* user_data, VSCore* core, const VSAPI* vsapi);
