// velbrin-platform-sim: a stand-in for the Velbrin platform server, for the
// demo and end-to-end tests. See README.md, "The demo servers".
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "sim/core/options.h"
#include "sim/core/serving.h"
#include "sim/platform/platform_sim.h"

#ifndef VELBRIN_VERSION
#define VELBRIN_VERSION "0.0.0"
#endif

namespace {

const char* kUsage =
    "usage: velbrin-platform-sim [--port N] [--seed FILE|JSON] [--feed-version V] [--exit-with-parent]\n"
    "  --port N           port on 127.0.0.1 (default 0 = any free port)\n"
    "  --seed FILE|JSON   a starting state: owner, bound devices, feed (see README)\n"
    "  --feed-version V   the version /downloads/latest.json names (default: the program's own)\n"
    "  --exit-with-parent stop when the process that started this one ends\n";

}  // namespace

int main(int argc, char** argv) {
    using namespace velbrin::sim;
    // Only port, seed and feed-version take a value; exit-with-parent and help are flags. A parse
    // problem arrives in o.error and is reported below together with the usage text.
    Options o = Options::parse(argc, argv, {"port", "seed", "feed-version"}, {"exit-with-parent", "help"});
    if (o.has("help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Each later check runs only while problem is still empty, so the first problem found is the
    // one reported.
    std::string problem = o.error.value_or("");
    auto port = o.number("port", problem);
    if (problem.empty() && port && (*port < 0 || *port > 65535)) problem = "--port wants 0 to 65535";

    nlohmann::json seed;
    if (problem.empty() && o.values.count("seed")) {
        std::string text = o.value("seed", "");
        // Text that starts with a brace is taken as inline JSON; anything else is read as the path
        // of a seed file.
        if (text.find('{') != 0) {
            std::ifstream in(text);
            if (!in) problem = "cannot read the seed file " + text;
            std::stringstream all;
            all << in.rdbuf();
            text = all.str();
        }
        if (problem.empty()) {
            // With exceptions turned off, bad JSON yields a discarded value instead of throwing.
            seed = nlohmann::json::parse(text, nullptr, false);
            if (seed.is_discarded()) problem = "the seed is not JSON";
        }
    }
    // Exit status 2 covers bad arguments and a bad seed; status 1 is kept for a port that cannot
    // be bound.
    if (!problem.empty()) {
        std::fprintf(stderr, "velbrin-platform-sim: %s\n%s", problem.c_str(), kUsage);
        return 2;
    }

    // The seed is applied during construction, and its error is checked before binding, so a bad
    // seed never opens a port.
    platform::PlatformSim sim(
        {.feedVersion = o.value("feed-version", VELBRIN_VERSION), .seed = seed, .logRequests = true});
    if (sim.seedError()) {
        std::fprintf(stderr, "velbrin-platform-sim: seed: %s\n", sim.seedError()->c_str());
        return 2;
    }
    int wanted = static_cast<int>(port.value_or(0));
    if (!sim.bind(wanted)) {
        std::fprintf(stderr, "velbrin-platform-sim: cannot listen on 127.0.0.1:%d (is the port taken?)\n", wanted);
        return 1;
    }
    return serveUntilSignalled(sim.host(), {}, o.has("exit-with-parent"));
}
