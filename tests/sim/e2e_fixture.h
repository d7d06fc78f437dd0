#pragma once

// The program's own state objects against both simulators on loopback. The
// simulators' clocks stand still at the virtual loop's starting instant, so
// the dates they serve and the program's `now()` agree to the second; only
// their `advance` controls move the machines.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "sim/agent/agent_sim.h"
#include "sim/platform/platform_sim.h"
#include "sim_client.h"
#include "support/async_test.h"
#include "support/test_env.h"
#include "sys/files.h"

namespace velbrin::simtest {

class E2ETest : public velbrin::testing::AsyncTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(platformSim_.bind(0));
        platformSim_.start();
        ASSERT_TRUE(agentSim_.bind(0));
        agentSim_.start();
        platform_ = std::make_unique<SimClient>(platformSim_.port());
        agent_ = std::make_unique<SimClient>(agentSim_.port());

        auto& config = sandbox.env.config;
        config.apiOverride = platformSim_.base();
        config.updateFeedOverride = platformSim_.base() + "/downloads/latest.json";
        config.agentBase = agentSim_.base();
        // A Linux host whose probe names a processor, so the machine has a chip to report.
        const auto host = sandbox.root() / "host";
        std::filesystem::create_directories(host / "proc");
        ASSERT_TRUE(
            sys::Files::writeAtomically(host / "proc/cpuinfo", "processor\t: 0\nmodel name\t: Test CPU 9000\n"));
        std::filesystem::create_directories(host / "etc");
        ASSERT_TRUE(sys::Files::writeAtomically(host / "etc/hostname", "studio-7\n"));
        ASSERT_TRUE(sys::Files::writeAtomically(host / "proc/meminfo", "MemTotal:       16777216 kB\n"));
    }
    void TearDown() override {
        // Held answers go out first, so no server thread waits on a test that has ended.
        agentSim_.release();
    }

    Env& env() { return sandbox.env; }
    SimClient& platform() { return *platform_; }
    std::string platformBase() const { return platformSim_.base(); }
    SimClient& agent() { return *agent_; }

    Reply platformControl(const std::string& what, const json& body) {
        Reply r = platform_->post("/_control/" + what, body);
        EXPECT_EQ(r.status, 200) << what << " " << body << ": " << r.body;
        return r;
    }
    Reply agentControl(const std::string& what, const json& body) {
        Reply r = agent_->post("/_control/" + what, body);
        EXPECT_EQ(r.status, 200) << what << " " << body << ": " << r.body;
        return r;
    }
    void scenario(const std::string& name) { agentControl("scenario", {{"name", name}}); }
    // Moves the agent's machines and the program's clock by the same amount.
    void advanceBoth(double seconds) {
        agentControl("advance", {{"seconds", seconds}});
        loop.jumpWall(std::chrono::duration_cast<async::Duration>(std::chrono::duration<double>(seconds)));
    }
    // The API calls the platform received, oldest first.
    json platformRequests() { return platform_->get("/_control/requests").doc; }

    // Lets the loop run (virtual time included) until `done` holds.
    bool runUntil(const std::function<bool()>& done, double capSeconds = 60) {
        return loop.runUntil(done,
                             std::chrono::duration_cast<async::Duration>(std::chrono::duration<double>(capSeconds)));
    }

private:
    static sim::SimClock::RealSource frozenAtLoopStart() {
        return [] { return async::ManualLoop::defaultWallStart(); };
    }
    // Before the sandbox, so the program's HTTP client (and its kept-alive
    // connections) goes first and the servers stop without waiting them out.
    sim::platform::PlatformSim platformSim_{{.feedVersion = "1.0.0", .realClock = frozenAtLoopStart()}};
    sim::agent::AgentSim agentSim_{{.scenario = "unrented", .timeFactor = 0, .realClock = frozenAtLoopStart()}};

protected:
    velbrin::testing::TestEnv sandbox;

private:
    std::unique_ptr<SimClient> platform_;
    std::unique_ptr<SimClient> agent_;
};

}  // namespace velbrin::simtest
