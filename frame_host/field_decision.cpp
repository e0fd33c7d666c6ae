/*
 * Turns the reason for a field decision into the word reports print; a value the switch does not
 * list reads "default".
 */
#include "frame_host/field_decision.h"

std::string_view FieldReasonName(FieldReason reason) {
    switch (reason) {
        case FieldReason::kOption:
            return "option";
        case FieldReason::kTag:
            return "tag";
        case FieldReason::kPicture:
            return "picture";
        case FieldReason::kDefault:
            break;
    }
    return "default";
}
