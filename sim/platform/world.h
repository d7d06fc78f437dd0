#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/core/clock.h"
#include "sim/core/request_log.h"

namespace velbrin::sim::platform {

using nlohmann::json;

struct Device {
    std::string id;
    std::string secretHash;  // SHA-256 of the device's secret, as the bind session carried it
    std::string serial;
    std::string name;
    std::optional<std::string> ownerType;
    bool ownerAgreed = false;
    std::string hostStatus = "unadded";
    std::optional<std::string> joinStep;
    std::optional<std::string> joinUrl;
    std::string joinToken;
    json machine = json::object();   // what the bind session reported
    json hardware = json::object();  // the last hardware report
    bool eraseOpened = false;
};

struct BindSession {
    std::string code;
    std::string secretHash;
    json machine;
    std::string status = "pending";  // pending, scanned, confirmed, rejected, expired
    WallTime createdAt;
    int expiresIn = 300;
    std::string deviceId;  // set on confirmation
};

// A call that is to fail on purpose: the next `remaining` calls to `path`
// (and `method`, when given) answer `status`, with a JSON error body or, when
// `html` is set, a web page such as a proxy or a captive portal puts in the way.
struct FailRule {
    std::string method;
    std::string path;
    int status = 500;
    int remaining = 1;
    bool html = false;
};

// Everything the platform simulator knows. Guarded by the simulator's lock.
struct PlatformWorld {
    explicit PlatformWorld(SimClock clock) : clock(std::move(clock)) {}

    SimClock clock;
    std::string base;  // this simulator's own URL: links in answers point here
    std::string ownerName = "山田 太郎";
    std::optional<std::string> payout;  // the owner's payout account: "active", "review", "due" or none
    std::vector<Device> devices;
    std::vector<BindSession> sessions;
    int bindExpiresIn = 300;
    std::string feedVersion;
    bool feedBadDigest = false;
    std::vector<FailRule> failRules;
    RequestLog log;
    std::uint32_t random = 0x2545f491;

    // The device whose secret this is; none when no bound device has it.
    Device* deviceBySecret(const std::string& secret);
    Device* deviceById(const std::string& id);
    // The session with this code, after letting time expire it.
    BindSession* session(const std::string& code);
    // The newest session, or none.
    BindSession* latestSession();
    // The newest device, or none.
    Device* latestDevice();

    BindSession& openSession(json machine, const std::string& secretHash);
    // scan, confirm, reject or expire; an error text when the session is not
    // in a state that allows it.
    [[nodiscard]] std::optional<std::string> act(BindSession& s, const std::string& action);
    // erase (the phone reached the erase step) or managed (the Mac is hosted).
    [[nodiscard]] std::optional<std::string> join(Device& d, const std::string& action);
    // A device bound from outside a session (seed state, tests); the secret is
    // kept only as its hash.
    Device& addDevice(const std::string& secret);

    // Applies a seed: {"owner": {"name", "payout"}, "devices": [{"secret", ...}],
    // "feed": {"version"}, "bindExpiresIn": N}. An error text when malformed.
    [[nodiscard]] std::optional<std::string> seed(const json& state);
    // Sets device fields from a JSON object (the record's keys).
    [[nodiscard]] std::optional<std::string> patchDevice(Device& d, const json& fields);

    void expireSessions();
    std::uint32_t nextRandom();
    std::string token(int hexDigits);
};

// The device record as GET devices/me answers it.
json deviceRecord(const PlatformWorld& w, const Device& d);
json sessionView(const BindSession& s);
// Everything, for GET /_control (hashes, never secrets).
json snapshot(const PlatformWorld& w);

}  // namespace velbrin::sim::platform
