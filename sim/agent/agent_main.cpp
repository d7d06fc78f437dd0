// velbrin-agent-sim: a stand-in for the platform's local agent, for the demo
// and end-to-end tests. See README.md, "The demo servers".
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sim/agent/agent_sim.h"
#include "sim/agent/scenarios.h"
#include "sim/core/options.h"
#include "sim/core/serving.h"

namespace {

// Printed to standard output for --help, and to standard error after the first problem found,
// before exiting with status 2.
const char* kUsage =
    "usage: velbrin-agent-sim [--port N] [--scenario NAME] [--time-factor X] [--exit-with-parent]\n"
    "                         [--list-scenarios]\n"
    "  --port N          port on 127.0.0.1 (default 47817; 0 = any free port)\n"
    "  --scenario NAME   starting state (default unrented; see --list-scenarios)\n"
    "  --time-factor X   how much faster than real time the state machines run (default 1;\n"
    "                    0 = only POST /_control/advance moves them)\n"
    "  --exit-with-parent  stop when the process that started this one ends\n";

}  // namespace

int main(int argc, char** argv) {
    using namespace velbrin::sim;
    // "port", "scenario" and "time-factor" take a value; "exit-with-parent", "list-scenarios" and
    // "help" are bare flags.
    Options o =
        Options::parse(argc, argv, {"port", "scenario", "time-factor"}, {"exit-with-parent", "list-scenarios", "help"});
    if (o.has("help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (o.has("list-scenarios")) {
        for (const auto& s : agent::scenarios()) std::printf("%-20s %s\n", s.name.c_str(), s.summary.c_str());
        return 0;
    }
    // Only the first problem is reported: a parse error from Options comes first, and each later
    // check runs only while problem is still empty.
    std::string problem = o.error.value_or("");
    auto port = o.number("port", problem);
    auto factor = o.number("time-factor", problem);
    std::string scenario = o.value("scenario", "unrented");
    bool known = false;
    // The name must match one entry of scenarios() exactly.
    for (const auto& s : agent::scenarios()) known = known || s.name == scenario;
    if (problem.empty() && !known) problem = "no scenario \"" + scenario + "\" (see --list-scenarios)";
    // 0 is allowed and, as the usage says, asks for any free port.
    if (problem.empty() && port && (*port < 0 || *port > 65535)) problem = "--port wants 0 to 65535";
    if (problem.empty() && factor && *factor < 0) problem = "--time-factor cannot be negative";
    if (!problem.empty()) {
        std::fprintf(stderr, "velbrin-agent-sim: %s\n%s", problem.c_str(), kUsage);
        return 2;
    }

    // A factor of 0 is accepted, leaving POST /_control/advance as the only thing that moves time;
    // logRequests prints one line per answer.
    agent::AgentSim sim({.scenario = scenario, .timeFactor = factor.value_or(1), .logRequests = true});
    int wanted = static_cast<int>(port.value_or(47817));
    // Exit status 1 for a port that cannot be bound, kept apart from 2 for bad arguments.
    if (!sim.bind(wanted)) {
        std::fprintf(stderr, "velbrin-agent-sim: cannot listen on 127.0.0.1:%d (is the port taken?)\n", wanted);
        return 1;
    }
    // The callback is release(), which wakes every answer held back so that none keeps waiting.
    return serveUntilSignalled(
        sim.host(), [&] { sim.release(); }, o.has("exit-with-parent"));
}
