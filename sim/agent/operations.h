#pragma once

#include <string>
#include <vector>

#include "sim/agent/world.h"

namespace velbrin::sim::agent {

struct OpAnswer {
    int status = 200;
    json body;
    double delaySeconds = 0;  // machine seconds the answer takes (diagnostics upload)
};

// One operation of the agent's HTTP interface. POST bodies arrive parsed (an
// empty body as {}); `run` is called under the simulator's lock after the
// world has been brought to the present.
struct Operation {
    const char* method;
    const char* path;  // without the leading slash, as the program names it
    OpAnswer (*run)(AgentWorld& w, const json& body);
};

const std::vector<Operation>& operations();

}  // namespace velbrin::sim::agent
