#pragma once

#include <cstdint>
#include <string>

#include "sim/agent/world.h"

namespace velbrin::sim::agent {

// The machines that move the agent's documents along with time. Each reads
// the document it owns, moves it `dt` machine seconds on, and leaves it alone
// when it is in a state the machine does not drive.
void stepUu(AgentWorld& w, double dt);
void stepMount(AgentWorld& w, double dt);
void stepMigration(AgentWorld& w, double dt);
void stepBackup(AgentWorld& w, double dt);
void stepUpgrade(AgentWorld& w, double dt);
void stepRental(AgentWorld& w, double dt);

// Records a violation on the current rental, as the platform would.
void addViolation(AgentWorld& w, json violation, double left = 0);

// Spends up to `dt` of a phase that lasts `need` machine seconds, taking what
// it used off `dt`; true once the phase is over (the timer then starts afresh).
bool spend(PhaseTimer& timer, const std::string& phase, double need, double& dt);

// Lenient readers: patches may put any type anywhere.
std::string str(const json& object, const char* key);
std::int64_t int64Of(const json& object, const char* key, std::int64_t fallback);
bool flag(const json& object, const char* key);

}  // namespace velbrin::sim::agent
