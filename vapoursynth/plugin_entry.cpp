// The plugin's entry point: VapourSynth calls it once when it loads the file.

#include <string>

#include <VapourSynth4.h>

#include "vapoursynth/repair_arguments.h"
#include "vapoursynth/repair_filter.h"

namespace {

// The two numbers are packed into the version VapourSynth compares, while ROKINA_VERSION must be a
// string literal, since it is joined to the literals around it.
constexpr int kVersionMajor = ROKINA_VERSION_MAJOR;
constexpr int kVersionMinor = ROKINA_VERSION_MINOR;

}  // namespace

VS_EXTERNAL_API(void) VapourSynthPluginInit2(VSPlugin* plugin, const VSPLUGINAPI* vspapi) {
    vspapi->configPlugin("org.rokina.repair", "rokina",
                         "rokina " ROKINA_VERSION ": repairs tape dropouts, one-line streaks of "
                         "impulse noise in the luma",
                         VS_MAKE_VERSION(kVersionMajor, kVersionMinor), VAPOURSYNTH_API_VERSION, 0,
                         plugin);
    const std::string arguments = RepairArgumentSignature();
    // The flags above are 0, so functions can only be registered during this call. CreateRepair
    // gets no user data.
    vspapi->registerFunction("Repair", arguments.c_str(), "clip:vnode;", CreateRepair, nullptr, plugin);
}
