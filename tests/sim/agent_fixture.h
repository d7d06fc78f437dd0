#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sim/agent/agent_sim.h"
#include "sim_client.h"

namespace velbrin::simtest {

// An agent simulator on a free port with its machines frozen: only
// advance() moves them, so every test sees exact, repeatable states.
class AgentSimTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim_.bind(0));
        sim_.start();
        client_ = std::make_unique<SimClient>(sim_.port());
    }

    SimClient& client() { return *client_; }
    sim::agent::AgentSim& sim() { return sim_; }

    json status() { return client_->get("/status").doc; }
    Reply post(const std::string& path, const json& body = json::object()) { return client_->post(path, body); }
    Reply control(const std::string& what, const json& body) { return client_->post("/_control/" + what, body); }
    void scenario(const std::string& name) { ASSERT_EQ(control("scenario", {{"name", name}}).status, 200) << name; }
    void advance(double seconds) { ASSERT_EQ(control("advance", {{"seconds", seconds}}).status, 200); }
    // Seconds from the simulator's present (which advance() moves) to a date it served.
    double secondsAhead(const json& date);

private:
    sim::agent::AgentSim sim_{{.scenario = "unrented", .timeFactor = 0}};
    std::unique_ptr<SimClient> client_;
};

// The documents an agent serves along a walk through every scenario: at the
// start, after the program's commands, and after jumps of up to days, so
// every machine passes through the states it can reach.
struct Served {
    std::string label;  // scenario and moment
    std::string status;
    std::string upgrade;
    std::string backups;
};
// Walked once per test program; the tests that read it share it.
const std::vector<Served>& walkEveryScenario();

}  // namespace velbrin::simtest
