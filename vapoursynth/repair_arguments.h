#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "host/settings.h"

// The arguments of rokina.Repair and the filter settings or host choices
// they set. The filter settings' ranges and defaults are those of
// host/settings.h; this table only names them as a script writes them.

enum class ArgumentKind {
    kTrack,   // a track bar: an integer within the setting's range
    kCheck,   // a check box: True or False
    kFields,  // the field mode: 'auto', 'tff', 'bff' or 'off'
    kSwitch,  // a host choice: True or False
};

enum class HostSwitch { kShowRepairs, kLiftBelowBlack, kMotion, kMask };

struct RepairArgument {
    std::string_view name;
    ArgumentKind kind;
    int setting;  // the TrackIndex, CheckIndex or HostSwitch it sets
};

inline constexpr RepairArgument kRepairArguments[] = {
    {"threshold", ArgumentKind::kTrack, kTrackThreshold},
    {"min_run", ArgumentKind::kTrack, kTrackMinRun},
    {"comb_level", ArgumentKind::kTrack, kTrackCombLevel},
    {"comb_count", ArgumentKind::kTrack, kTrackCombCount},
    {"passes", ArgumentKind::kTrack, kTrackPasses},
    {"interlace", ArgumentKind::kCheck, kCheckInterlace},
    {"show_comb_map", ArgumentKind::kCheck, kCheckShowCombMap},
    {"fields", ArgumentKind::kFields, 0},
    {"show_repairs", ArgumentKind::kSwitch, static_cast<int>(HostSwitch::kShowRepairs)},
    {"lift_below_black", ArgumentKind::kSwitch, static_cast<int>(HostSwitch::kLiftBelowBlack)},
    {"motion", ArgumentKind::kSwitch, static_cast<int>(HostSwitch::kMotion)},
    {"mask", ArgumentKind::kSwitch, static_cast<int>(HostSwitch::kMask)},
};

// How the frames are handed to the filter: whole, as two fields, or as each
// frame's _FieldBased property says (0 progressive, 1 and 2 interlaced).
enum class FieldMode { kAuto, kTopFirst, kBottomFirst, kOff };

inline constexpr std::string_view kFieldModeNames[] = {"auto", "tff", "bff", "off"};
inline constexpr FieldMode kDefaultFieldMode = FieldMode::kAuto;

// Everything one Repair call chose.
struct RepairSettings {
    int32_t track[kTrackCount];
    int32_t check[kCheckCount];
    FieldMode fields = kDefaultFieldMode;
    bool show_repairs = false;
    bool lift_below_black = false;
    bool motion = true;  // neighbour frames aligned to each frame by motion estimation
    bool mask = false;   // output where the luma was repaired (a GRAY clip) instead of the picture
};

RepairSettings DefaultRepairSettings();

// The arguments as VapourSynth's registerFunction takes them, the clip first.
std::string RepairArgumentSignature();

// What the script gave for one argument: an integer or a string, or nothing.
struct ArgumentValue {
    bool given = false;
    int64_t integer = 0;
    std::string_view text;
};

// Sets the setting of `argument` from `value`. Returns an empty string, or
// the message that names the argument and what it takes.
std::string ApplyArgument(const RepairArgument& argument, const ArgumentValue& value,
                          RepairSettings* settings);

// A combination of arguments that does not go together, or an empty string.
std::string CheckCombination(const RepairSettings& settings);
