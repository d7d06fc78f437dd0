// Faults of the agent as a process: killed while the program waits for its
// answer, then started again on the same port.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "e2e_fixture.h"
#include "sim_child.h"
#include "tenant/tenant_model.h"

namespace velbrin::simtest {
namespace {

using namespace std::chrono_literals;
using tenant::TenantModel;

using FaultsE2ETest = E2ETest;

// How many status polls the agent has taken in.
int statusPolls(SimClient& agent) {
    int n = 0;
    for (const auto& entry : agent.get("/_control/requests").doc)
        if (entry.value("path", "") == "status") ++n;
    return n;
}

TEST_F(FaultsE2ETest, AnAgentKilledMidPollIsReadAgainOnceItIsBack) {
    const auto startAgent = [](const std::string& port) {
        return std::make_unique<Child>(std::vector<std::string>{VELBRIN_AGENT_SIM_BIN, "--port", port, "--scenario",
                                                                "rented-month", "--time-factor", "0"});
    };
    auto agentProcess = startAgent("0");
    auto line = agentProcess->firstLine();
    ASSERT_TRUE(line);
    const int port = portOf(*line);
    ASSERT_GT(port, 0) << *line;
    SimClient control(port);
    env().config.agentBase = "http://127.0.0.1:" + std::to_string(port);

    TenantModel model(env());
    run(model.refresh());
    ASSERT_TRUE(model.status());

    // The next status answer is held back; the agent dies while the program
    // waits for it, well inside the poll's own time-out.
    control.post("/_control/misbehave", {{"mode", "slow"}, {"paths", {"status"}}, {"count", 1}, {"seconds", 60}});
    std::atomic<bool> killed = false;
    std::thread killer([&] {
        for (int i = 0; i < 500 && statusPolls(control) < 2; ++i) std::this_thread::sleep_for(10ms);
        agentProcess->kill();
        killed = true;
    });
    loop.setRealGrace(20s);
    run(model.refresh());
    killer.join();
    ASSERT_TRUE(killed);
    EXPECT_TRUE(model.loaded());
    EXPECT_FALSE(model.status()) << "a dead agent has no status";
    EXPECT_TRUE(model.backups().empty());
    EXPECT_FALSE(model.reminders().scheduledFor());

    // Started again where it was, the agent is read on the next poll.
    agentProcess = startAgent(std::to_string(port));
    ASSERT_TRUE(agentProcess->firstLine()) << "the port is free again";
    run(model.refresh());
    ASSERT_TRUE(model.status());
    EXPECT_EQ(model.status()->rental ? model.status()->rental->status : "", "active");
}

}  // namespace
}  // namespace velbrin::simtest
