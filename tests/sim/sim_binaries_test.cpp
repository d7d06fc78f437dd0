// The two executables as scripts/run uses them: the first line announces the
// port, the server answers there, SIGTERM stops it cleanly, and a taken port
// is an error rather than a shared one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim_child.h"
#include "sim_client.h"

namespace velbrin::simtest {
namespace {

TEST(SimBinaries, AnnounceTheirPortServeAndStopOnSigterm) {
    struct Case {
        std::vector<std::string> args;
        std::string path;
    } cases[] = {
        {{VELBRIN_AGENT_SIM_BIN, "--port", "0", "--scenario", "rented-month"}, "/status"},
        {{VELBRIN_PLATFORM_SIM_BIN, "--port", "0"}, "/downloads/latest.json"},
    };
    for (auto& c : cases) {
        Child child(c.args);
        ASSERT_TRUE(child.started()) << c.args[0];
        auto line = child.firstLine();
        ASSERT_TRUE(line) << c.args[0];
        // portOf gives -1 when the line is not the expected announcement, which ASSERT_GT then
        // reports with the line.
        int port = portOf(*line);
        ASSERT_GT(port, 0) << *line;
        SimClient client(port);
        Reply r = client.get(c.path);
        EXPECT_EQ(r.status, 200) << c.args[0];
        EXPECT_TRUE(r.doc.is_object()) << r.body;
        // A clean stop on SIGTERM means exit code 0, not death by the signal (which wait reports
        // as 128 plus the signal).
        EXPECT_EQ(child.terminate(), 0) << c.args[0];
    }
}

TEST(SimBinaries, ATakenPortIsAnError) {
    // The first child takes a free port. The second child is pointed at that same port.
    Child first({VELBRIN_AGENT_SIM_BIN, "--port", "0"});
    auto line = first.firstLine();
    ASSERT_TRUE(line);
    int port = portOf(*line);
    ASSERT_GT(port, 0);
    Child second({VELBRIN_AGENT_SIM_BIN, "--port", std::to_string(port)});
    auto shared = second.firstLine();
    EXPECT_FALSE(shared) << "a second simulator serves the same port";
    // A second child that announced anyway is stopped; otherwise it ends on its own. Either way
    // its exit code must be 1.
    EXPECT_EQ(shared ? second.terminate() : second.wait(), 1);
    EXPECT_EQ(first.terminate(), 0);
}

TEST(SimBinaries, RefuseWhatTheyDoNotUnderstand) {
    for (std::vector<std::string> args : {
             // An unknown scenario, a time factor that is not a number, a seed of the wrong shape
             // and an unknown flag must each exit with code 2 without announcing a port.
             std::vector<std::string>{VELBRIN_AGENT_SIM_BIN, "--scenario", "no-such-scenario"},
             std::vector<std::string>{VELBRIN_AGENT_SIM_BIN, "--time-factor", "fast"},
             std::vector<std::string>{VELBRIN_PLATFORM_SIM_BIN, "--seed", "{\"devices\": 3}"},
             std::vector<std::string>{VELBRIN_PLATFORM_SIM_BIN, "--colour"},
         }) {
        Child child(args);
        auto served = child.firstLine();
        EXPECT_FALSE(served) << args[1];
        EXPECT_EQ(served ? child.terminate() : child.wait(), 2) << args[1] << " " << args.back();
    }
}

}  // namespace
}  // namespace velbrin::simtest
