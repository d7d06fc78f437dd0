/*
 * Turns the updater state into a small JSON object, adding the payload under a key that depends on
 * the case.
 */
#include "update/update_status.h"

namespace velbrin::update {

nlohmann::json updateStatusJson(const UpdateState& state) {
    nlohmann::json out = {{"state", state.caseName()}};
    switch (state.kind) {
        case UpdateState::Case::available:
        case UpdateState::Case::opened:
            out["version"] = state.payload;
            break;
        case UpdateState::Case::failed:
            out["message"] = state.payload;
            break;
        // Every other case carries only its case name.
        default:
            break;
    }
    return out;
}

}  // namespace velbrin::update
