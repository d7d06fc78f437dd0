/*
 * Holds the agent simulator's knob lookup, the bridge from its clock to machine seconds, and the
 * helpers the state machines use to read documents. sync turns clock progress into machine seconds
 * and passes them to step, which runs each machine in turn against the shared documents; advance
 * wraps a clock jump in two syncs. Knob reads fall back to defaultKnobs, so a patch that clears a
 * knob restores its default.
 */
#include "sim/agent/world.h"

#include <algorithm>

#include "sim/agent/machines.h"

namespace velbrin::sim::agent {

json Misbehaviour::toJson() const {
    return {{"mode", mode}, {"paths", json(paths)}, {"remaining", remaining}, {"seconds", seconds}};
}

// A null failure knob makes knobText return empty, which the machines treat as success.
json defaultKnobs() {
    return {
        // UU Remote installation
        {"uuBytes", 80'000'000},
        {"uuRate", 8'000'000},
        {"uuVerifySeconds", 3},
        {"uuInstallSeconds", 4},
        {"uuFailure", nullptr},
        // disk mount
        {"mountSeconds", 4},
        {"mountOutcome", "mounted"},
        {"mountPath", "direct-ipv6"},
        {"mountLatencyMs", 38},
        {"mountReason", "对方的网络不支持直连（NAT 类型受限）"},
        // migration backup
        {"enableFailure", nullptr},
        {"backupCheckSeconds", 15},
        {"backupRate", 60'000'000},
        {"firstBackupBytes", 9'600'000'000LL},
        {"laterBackupBytes", 800'000'000},
        {"backupFailure", nullptr},
        {"deleteSeconds", 10},
        {"deleteFailure", nullptr},
        {"migrationSeconds", 20},
        {"migrationFailure", nullptr},
        // diagnostics
        {"diagDelaySeconds", 2},
        {"diagFailure", nullptr},
        {"diagCode", nullptr},
        // verification
        {"verifyUnavailable", false},
        // macOS upgrade
        {"upgradeRequestSeconds", 5},
        {"upgradeBytes", 12'300'000'000LL},
        {"upgradeRate", 85'000'000},
        {"upgradeDownloadedSeconds", 5},
        {"upgradeReadySeconds", 600},
        {"upgradeInstallSeconds", 90},
        {"upgradeFailure", nullptr},
        // rental
        {"graceSeconds", 3600},
        {"violationEverySeconds", 0},
    };
}

json AgentWorld::knob(const char* name) const {
    if (auto it = knobs.find(name); it != knobs.end() && !it->is_null()) return *it;
    static const json defaults = defaultKnobs();
    auto it = defaults.find(name);
    return it == defaults.end() ? json() : *it;
}

// A non-numeric value, such as "fast" for uuRate, falls back to the default number; a name with no
// numeric default gives 0.
double AgentWorld::knobNumber(const char* name) const {
    json v = knob(name);
    if (v.is_number()) return v.get<double>();
    json d = defaultKnobs()[name];
    return d.is_number() ? d.get<double>() : 0;
}

std::string AgentWorld::knobText(const char* name) const {
    json v = knob(name);
    return v.is_string() ? v.get<std::string>() : std::string();
}

// With factor 2 and 10 machine seconds left, the event lies 5 wall seconds before now.
WallTime AgentWorld::eventTime(double left) const {
    return plusSeconds(clock.now(), -clock.wallSpan(left));
}

double AgentWorld::machineUntil(WallTime t, double left) const {
    double wall = secondsBetween(eventTime(left), t);
    // A frozen clock counts wall and machine seconds one for one, matching wallSpan.
    return clock.factor() > 0 ? wall * clock.factor() : wall;
}

std::uint32_t AgentWorld::nextRandom() {
    // xorshift32: deterministic per run, which keeps diagnosis codes and
    // tokens reproducible in tests.
    random ^= random << 13;
    // A zero state stays zero under these shifts, so random must start nonzero.
    random ^= random >> 17;
    random ^= random << 5;
    return random;
}

void AgentWorld::sync() {
    double m = clock.machineSeconds();
    // A backwards reading is clamped to zero, so machines never step in reverse.
    double dt = m - lastMachine;
    lastMachine = m;
    step(std::max(0.0, dt));
}

void AgentWorld::step(double dt) {
    // The machines run in this order on the same documents, so a change one makes is seen by those
    // after it within the same call.
    stepMount(*this, dt);
    stepBackup(*this, dt);
    stepMigration(*this, dt);
    stepUu(*this, dt);
    stepUpgrade(*this, dt);
    stepRental(*this, dt);
}

void AgentWorld::advance(double seconds) {
    // The first sync brings the machines to the present at the old pace, so the skipped seconds
    // then arrive as a step of their own.
    sync();
    clock.advance(seconds);
    sync();
}

json* objectAt(json& doc, std::initializer_list<const char*> path) {
    json* at = &doc;
    for (const char* key : path) {
        if (!at->is_object()) return nullptr;
        auto it = at->find(key);
        if (it == at->end() || !it->is_object()) return nullptr;
        at = &*it;
    }
    return at->is_object() ? at : nullptr;
}

std::string str(const json& object, const char* key) {
    if (!object.is_object()) return {};
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::int64_t int64Of(const json& object, const char* key, std::int64_t fallback) {
    if (!object.is_object()) return fallback;
    auto it = object.find(key);
    if (it == object.end() || !it->is_number()) return fallback;
    // A float is truncated toward zero, so 2.9 reads as 2.
    return it->is_number_integer() ? it->get<std::int64_t>() : static_cast<std::int64_t>(it->get<double>());
}

bool flag(const json& object, const char* key) {
    if (!object.is_object()) return false;
    auto it = object.find(key);
    // Only a real boolean true counts; the string "true" or the number 1 reads as false.
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace velbrin::sim::agent
