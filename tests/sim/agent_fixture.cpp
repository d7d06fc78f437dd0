/*
 * Holds the fixture's date helper and the one-time walk through every agent scenario. The walk
 * runs its own frozen simulator on a free port and switches it through each scenario in turn. For
 * each one it sends the program's commands and then advances the clock in growing jumps. At every
 * stop it captures the status, upgrade and backup-list bodies, and a function-local static keeps
 * the result for all tests in the process.
 */
#include "agent_fixture.h"
#include "sim/agent/scenarios.h"
#include "sys/iso8601.h"

namespace velbrin::simtest {

double AgentSimTest::secondsAhead(const json& date) {
    // The simulator's present comes from the control endpoint and is parsed with the same parser
    // as the date, so both sides compare like with like.
    auto now = sys::parseInternetDateTime(client_->get("/_control").doc["now"].get<std::string>(), false);
    // A date that isn't a string becomes nullopt, which fails the expectation and returns 0.
    auto t = date.is_string() ? sys::parseInternetDateTime(date.get<std::string>(), false) : std::nullopt;
    EXPECT_TRUE(now && t) << date;
    if (!now || !t) return 0;
    // For example, a present of 10:00:00Z and a date of 10:05:00Z give 300.
    return std::chrono::duration<double>(*t - *now).count();
}

namespace {

std::vector<Served> walk() {
    sim::agent::AgentSim sim({.scenario = "unrented", .timeFactor = 0});
    // A failed bind gives an empty walk, which the schema test's size check then rejects.
    if (!sim.bind(0)) return {};
    sim.start();
    SimClient c(sim.port());
    std::vector<Served> out;
    auto take = [&](const std::string& label) {
        out.push_back({label, c.get("/status").body, c.get("/os/upgrade").body,
                       c.post("/local-mount/backup/list", json::object()).body});
    };
    for (const auto& s : sim::agent::scenarios()) {
        c.post("/_control/scenario", {{"name", s.name}});
        take(s.name + " at start");
        // What the program may ask in any state; refusals are fine here.
        c.post("/uu/install", json::object());
        c.post("/local-mount/backup/enable", json::object());
        c.post("/local-mount/backup/now", json::object());
        c.post("/local-mount/backup/delete", {{"serial", "F9KQ2L7XMD"}});
        c.post("/local-mount/migration/open", json::object());
        c.post("/os/upgrade", {{"target", "15.4"}});
        c.post("/_control/knobs", {{"violationEverySeconds", 50}});
        take(s.name + " after commands");
        double elapsed = 0;
        // The jumps add up, so the labels read 2, 7, 27, 127, 727, 4327, 90727, 349927 and 3805927
        // seconds.
        for (double jump : {2.0, 5.0, 20.0, 100.0, 600.0, 3600.0, 86400.0, 3 * 86400.0, 40 * 86400.0}) {
            c.post("/_control/advance", {{"seconds", jump}});
            elapsed += jump;
            take(s.name + " after " + std::to_string(static_cast<long long>(elapsed)) + " s");
        }
    }
    return out;
}

}  // namespace

const std::vector<Served>& walkEveryScenario() {
    // The walk runs on the first call only; the static's initialisation is thread-safe in C++11
    // and later.
    static const std::vector<Served> served = walk();
    return served;
}

}  // namespace velbrin::simtest
