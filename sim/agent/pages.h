#pragma once

#include <string>

#include "sim/agent/world.h"

namespace velbrin::sim::agent {

// The agent simulator's own web pages: a control page for people (scenarios,
// time, misbehaviour) and the Apple-account verification page whose link
// verify-code hands to the program.
std::string indexPage(const AgentWorld& w);
std::string verifyPage(const AgentWorld& w, const std::string& token);

// A press of a verification page button: "ok" or "mismatch". False for an
// unknown token or action.
[[nodiscard]] bool verifyAction(AgentWorld& w, const std::string& token, const std::string& action);

}  // namespace velbrin::sim::agent
