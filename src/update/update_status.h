#pragma once

#include <nlohmann/json.hpp>

#include "owner/update_state.h"

namespace velbrin::update {

// The updater's state for the support view: {"state": case name} plus
// "version" (available, opened) or "message" (failed).
[[nodiscard]] nlohmann::json updateStatusJson(const UpdateState& state);

}  // namespace velbrin::update
