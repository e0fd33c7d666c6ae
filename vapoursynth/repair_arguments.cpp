/*
 * Turns the argument table into the signature VapourSynth registers, and the values of a script
 * into a RepairSettings. The caller starts from the defaults, applies the arguments one at a time,
 * and checks the combination last, when every value is known. Refusals travel as message strings,
 * an empty one meaning accepted.
 */
#include "vapoursynth/repair_arguments.h"

namespace {

std::string Quoted(std::string_view text) {
    std::string quoted(1, '\'');
    quoted.append(text).push_back('\'');
    return quoted;
}

std::string FieldModeList() {
    std::string list;
    for (size_t i = 0; i < std::size(kFieldModeNames); ++i) {
        // With four names, i = 1 and 2 get a comma and i = 3 gets the "or": 'auto', 'tff', 'bff'
        // or 'off'.
        if (i > 0) list += i + 1 == std::size(kFieldModeNames) ? " or " : ", ";
        list += Quoted(kFieldModeNames[i]);
    }
    return list;
}

}  // namespace

RepairSettings DefaultRepairSettings() {
    // The braces keep the header's defaults for the field mode and the switches; the loops fill
    // the two arrays from the tables.
    RepairSettings settings{};
    for (int i = 0; i < kTrackCount; ++i) settings.track[i] = kTrackSettings[i].initial;
    for (int i = 0; i < kCheckCount; ++i) settings.check[i] = kCheckSettings[i].initial;
    return settings;
}

std::string RepairArgumentSignature() {
    std::string signature = "clip:vnode;";
    for (const RepairArgument& argument : kRepairArguments) {
        // Switches and check boxes are declared as integers too, giving for instance
        // "threshold:int:opt;", so ApplyArgument has to limit them to 0 and 1.
        signature += std::string(argument.name) +
                     (argument.kind == ArgumentKind::kFields ? ":data:opt;" : ":int:opt;");
    }
    return signature;
}

std::string ApplyArgument(const RepairArgument& argument, const ArgumentValue& value,
                          RepairSettings* settings) {
    // An argument left out keeps the default already in the settings.
    if (!value.given) return {};
    const std::string name(argument.name);
    switch (argument.kind) {
        case ArgumentKind::kTrack: {
            const TrackSetting& setting = kTrackSettings[argument.setting];
            // Compared in 64 bits before the cast below: 4294967297 would otherwise narrow to 1
            // and could pass.
            if (value.integer < setting.minimum || value.integer > setting.maximum) {
                return name + " must be " + std::to_string(setting.minimum) + " to " +
                       std::to_string(setting.maximum) + " (\"" + setting.name + "\"), not " +
                       std::to_string(value.integer);
            }
            settings->track[argument.setting] = static_cast<int32_t>(value.integer);
            return {};
        }
        case ArgumentKind::kCheck:
        case ArgumentKind::kSwitch: {
            if (value.integer != 0 && value.integer != 1) {
                return name + " must be True or False (1 or 0), not " + std::to_string(value.integer);
            }
            const bool on = value.integer == 1;
            if (argument.kind == ArgumentKind::kCheck) {
                settings->check[argument.setting] = on ? 1 : 0;
            } else if (static_cast<HostSwitch>(argument.setting) == HostSwitch::kShowRepairs) {
                settings->show_repairs = on;
            } else if (static_cast<HostSwitch>(argument.setting) == HostSwitch::kLiftBelowBlack) {
                settings->lift_below_black = on;
            } else if (static_cast<HostSwitch>(argument.setting) == HostSwitch::kMotion) {
                settings->motion = on;
            } else {
                // Takes whatever the branches above did not, so a new HostSwitch needs its own
                // branch before this one.
                settings->mask = on;
            }
            return {};
        }
        case ArgumentKind::kFields:
            for (size_t i = 0; i < std::size(kFieldModeNames); ++i) {
                if (value.text == kFieldModeNames[i]) {
                    // The position of the name is the enum's value ('bff' at 2 is kBottomFirst),
                    // so the names and FieldMode must keep the same order.
                    settings->fields = static_cast<FieldMode>(i);
                    return {};
                }
            }
            return name + " must be " + FieldModeList() + ", not " + Quoted(value.text);
    }
    return {};
}

std::string CheckCombination(const RepairSettings& settings) {
    // 'auto' may go with the comb map, because RequestOf then sends every frame whole.
    const bool fields = settings.fields == FieldMode::kTopFirst || settings.fields == FieldMode::kBottomFirst;
    if (fields && CheckIsOn(settings.check[kCheckShowCombMap])) {
        return "show_comb_map=True and fields=" +
               Quoted(kFieldModeNames[static_cast<int>(settings.fields)]) +
               " do not go together: fields are not judged for combing (use fields='off' or 'auto')";
    }
    // With both views on, the message names show_repairs.
    if (settings.mask && (CheckIsOn(settings.check[kCheckShowCombMap]) || settings.show_repairs)) {
        return std::string("mask=True and ") +
               (settings.show_repairs ? "show_repairs=True" : "show_comb_map=True") +
               " do not go together: the mask replaces the picture that the other paints";
    }
    return {};
}
