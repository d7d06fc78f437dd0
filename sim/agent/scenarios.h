#pragma once

#include <string>
#include <vector>

#include "sim/agent/world.h"

namespace velbrin::sim::agent {

struct ScenarioInfo {
    std::string name;
    std::string summary;
};

// The named starting states, in the order the control page lists them.
const std::vector<ScenarioInfo>& scenarios();

// Resets the world to a named starting state, dated from the clock's present:
// documents, backup list, knobs, misbehaviour and timers. False (and nothing
// changed) when no scenario has that name.
[[nodiscard]] bool loadScenario(AgentWorld& w, const std::string& name);

}  // namespace velbrin::sim::agent
