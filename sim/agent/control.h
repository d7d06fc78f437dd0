#pragma once

#include <string>

#include "sim/agent/operations.h"

namespace velbrin::sim::agent {

// The JSON control interface under /_control, for tests and developers:
//   GET  /_control             everything the agent knows, with schema problems
//   GET  /_control/scenarios   the named starting states
//   GET  /_control/requests    the last requests the agent answered
//   POST /_control/scenario    {"name": "rented-month"}: start over from a scenario
//   POST /_control/status      a JSON merge patch of the status document
//   POST /_control/upgrade     a JSON merge patch of the os/upgrade document
//   POST /_control/backups     the whole list of backups on the disk
//   POST /_control/knobs       a merge patch of the machines' knobs
//   POST /_control/misbehave   {"mode", "paths", "count", "seconds"}
//   POST /_control/advance     {"seconds": N}: skip time ahead
//   POST /_control/violation   {"kind", "tier", "note", "n"}: record one now
// Changes answer with the same object as GET /_control.
OpAnswer control(AgentWorld& w, const std::string& method, const std::string& sub, const std::string& body);

// What GET /_control answers.
json snapshot(const AgentWorld& w);

}  // namespace velbrin::sim::agent
