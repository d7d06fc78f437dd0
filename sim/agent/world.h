#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "sim/core/clock.h"
#include "sim/core/request_log.h"

namespace velbrin::sim::agent {

using nlohmann::json;

// Seconds a machine has spent in its current phase. The documents themselves
// are the truth (a control patch may move a machine anywhere); a timer only
// remembers how long the phase it last saw has lasted, and starts again when
// the phase changes under it.
class PhaseTimer {
public:
    double& in(const std::string& phase) {
        if (phase != phase_) {
            phase_ = phase;
            elapsed_ = 0;
        }
        return elapsed_;
    }
    void reset() {
        phase_.clear();
        elapsed_ = 0;
    }

private:
    std::string phase_;
    double elapsed_ = 0;
};

// How the agent misbehaves on purpose, for the program's failure paths.
struct Misbehaviour {
    std::string mode = "none";    // none, slow, error500, garbage, close, array
    std::set<std::string> paths;  // operations affected ("status", "os/upgrade"); empty: all
    int remaining = -1;           // answers still to spoil; -1: until told otherwise
    double seconds = 8;           // how long "slow" holds an answer back

    [[nodiscard]] bool applies(const std::string& path) const {
        return mode != "none" && remaining != 0 && (paths.empty() || paths.count(path) > 0);
    }
    [[nodiscard]] json toJson() const;
};

// Everything the agent simulator knows. Guarded by the simulator's lock.
struct AgentWorld {
    explicit AgentWorld(SimClock clock) : clock(std::move(clock)) {}

    SimClock clock;
    std::string scenario;
    std::string base;        // this simulator's own URL, for the pages it links to
    std::string thisSerial;  // serial number of "this Mac", the owner of `current` backups

    json status;   // GET status, exactly as served
    json upgrade;  // GET os/upgrade, exactly as served
    json backups;  // the items of local-mount/backup/list, verified or not
    json knobs;    // failures, outcomes and pacing of the machines

    Misbehaviour misbehave;
    RequestLog log;

    PhaseTimer uuTimer, mountTimer, backupTimer, deleteTimer, migrationTimer, upgradeTimer;
    double violationTimer = 0;
    int violationSeq = 0;
    int diagSeq = 0;
    std::uint32_t random = 0x9e3779b9;
    std::set<std::string> verifyTokens;
    double lastMachine = 0;

    // Moves every machine to the clock's present. Called before each answer.
    void sync();
    // Moves every machine `seconds` machine seconds on.
    void step(double seconds);
    // Jumps the clock `seconds` ahead and lets the machines catch up.
    void advance(double seconds);

    [[nodiscard]] std::string nowIso() const { return iso(clock.now()); }
    [[nodiscard]] std::string inIso(double seconds) const { return iso(plusSeconds(clock.now(), seconds)); }
    std::uint32_t nextRandom();
    // A knob's value; its default when a patch has cleared it.
    [[nodiscard]] json knob(const char* name) const;
    [[nodiscard]] double knobNumber(const char* name) const;
    // Text of a failure knob; empty when the machine is to succeed.
    [[nodiscard]] std::string knobText(const char* name) const;

    // When something happened that the current step reached with `left`
    // machine seconds still to go: a step may cover a long jump, and the
    // dates it writes should fall where they happened within it.
    [[nodiscard]] WallTime eventTime(double left) const;
    // Machine seconds from that moment until the wall-clock date `t`.
    [[nodiscard]] double machineUntil(WallTime t, double left) const;
};

json defaultKnobs();

// Walks `path` ("localMount.backup") through objects; null when any step is
// missing or not an object.
json* objectAt(json& doc, std::initializer_list<const char*> path);

}  // namespace velbrin::sim::agent
