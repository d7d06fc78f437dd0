/*
 * Holds and changes the platform simulator's state: devices, bind sessions, the owner, the update
 * feed and the failure rules, along with JSON views of them. A bind session opens with a random
 * code and moves from pending or scanned to one end state through act. On confirm it creates a
 * device record or takes over an existing one, and join then drives a joining device to managed.
 * Sessions expire lazily: lookups first mark overdue pending sessions expired. Randomness comes
 * from a xorshift generator with a fixed start, so codes and ids repeat from run to run.
 */
#include "sim/platform/world.h"

#include <algorithm>
#include <cstdio>

#include "sys/crypto.h"

namespace velbrin::sim::platform {

namespace {

// An absent key leaves out unchanged, null clears it, and a string sets it. Any other type returns
// an error naming the key and leaves out unchanged.
std::optional<std::string> optionalText(const json& fields, const char* key, std::optional<std::string>& out) {
    auto it = fields.find(key);
    if (it == fields.end()) return std::nullopt;
    if (it->is_null()) {
        out.reset();
    } else if (it->is_string()) {
        out = it->get<std::string>();
    } else {
        return std::string(key) + ": text or null";
    }
    return std::nullopt;
}

}  // namespace

std::uint32_t PlatformWorld::nextRandom() {
    // xorshift32: reproducible codes and identifiers from run to run.
    random ^= random << 13;
    random ^= random >> 17;
    random ^= random << 5;
    return random;
}

// Each draw adds eight hex digits, and the result is then cut to length. For example, token(10)
// draws twice, making 16 digits, and keeps the first 10. Zero or fewer digits draw nothing and
// give an empty string.
std::string PlatformWorld::token(int hexDigits) {
    std::string out;
    while (static_cast<int>(out.size()) < hexDigits) {
        char part[9];
        std::snprintf(part, sizeof(part), "%08x", nextRandom());
        out += part;
    }
    return out.substr(0, static_cast<std::size_t>(hexDigits));
}

// Secrets are never stored, so the given secret is hashed and compared with each device's hash;
// the first match wins.
Device* PlatformWorld::deviceBySecret(const std::string& secret) {
    std::string hash = sys::sha256Hex(secret);
    for (auto& d : devices)
        if (d.secretHash == hash) return &d;
    return nullptr;
}

Device* PlatformWorld::deviceById(const std::string& id) {
    for (auto& d : devices)
        if (d.id == id) return &d;
    return nullptr;
}

Device* PlatformWorld::latestDevice() {
    return devices.empty() ? nullptr : &devices.back();
}

// Only pending sessions expire; a scanned session stays open however long it waits. Because the
// test is greater-or-equal, a session with expiresIn 300 created at time t reads expired from t
// plus 300 seconds on.
void PlatformWorld::expireSessions() {
    WallTime now = clock.now();
    for (auto& s : sessions)
        if (s.status == "pending" && secondsBetween(s.createdAt, now) >= s.expiresIn) s.status = "expired";
}

BindSession* PlatformWorld::session(const std::string& code) {
    expireSessions();
    for (auto& s : sessions)
        if (s.code == code) return &s;
    return nullptr;
}

BindSession* PlatformWorld::latestSession() {
    expireSessions();
    return sessions.empty() ? nullptr : &sessions.back();
}

// The returned reference points into the sessions vector, as do the pointers from session() and
// latestSession(). The next session opened can invalidate them.
BindSession& PlatformWorld::openSession(json machine, const std::string& secretHash) {
    // Codes a person can type from the page: upper-case letters and digits
    // without the look-alikes.
    static constexpr char kAlphabet[] = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
    std::string code;
    do {
        // kAlphabet holds 32 characters (eight digits and 24 letters), so each of the six draws
        // picks one by the remainder mod 32. The loop redraws while any session, expired ones
        // included, already has the code.
        code.clear();
        for (int i = 0; i < 6; ++i) code += kAlphabet[nextRandom() % (sizeof(kAlphabet) - 1)];
    } while (session(code));
    // expiresIn is copied from bindExpiresIn at this moment, so changing that setting later does
    // not affect sessions already open.
    sessions.push_back({.code = code,
                        .secretHash = secretHash,
                        .machine = std::move(machine),
                        .createdAt = clock.now(),
                        .expiresIn = bindExpiresIn});
    return sessions.back();
}

std::optional<std::string> PlatformWorld::act(BindSession& s, const std::string& action) {
    // Only pending and scanned sessions take actions. Any end state returns an error without
    // changing the session, and so does an unknown action on an open session.
    bool open = s.status == "pending" || s.status == "scanned";
    if (!open) return "the session is " + s.status;
    if (action == "scan") {
        s.status = "scanned";
    } else if (action == "reject") {
        s.status = "rejected";
    } else if (action == "expire") {
        s.status = "expired";
    } else if (action == "confirm") {
        // Binding the same Mac again takes over its record with the new secret,
        // so the old credential stops working.
        std::string serial = s.machine.value("serial", "");
        Device* d = nullptr;
        // The loop does not stop at the first match, so when several devices share the serial, the
        // last one is taken over. An empty serial never matches and always yields a new device.
        for (auto& existing : devices)
            if (!serial.empty() && existing.serial == serial) d = &existing;
        if (!d) {
            // Pushing a device can move the vector, so pointers to earlier devices held elsewhere
            // may be invalidated; d is taken from back() afterwards.
            devices.push_back({.id = "dev-" + token(8)});
            d = &devices.back();
        }
        d->secretHash = s.secretHash;
        d->serial = serial;
        d->name = s.machine.value("name", "");
        d->machine = s.machine;
        s.deviceId = d->id;
        s.status = "confirmed";
    } else {
        return "no such action: " + action;
    }
    return std::nullopt;
}

std::optional<std::string> PlatformWorld::join(Device& d, const std::string& action) {
    // Only a device whose hostStatus is joining accepts either action. managed clears the step and
    // the URL but keeps joinToken, so the join page still finds the device.
    if (d.hostStatus != "joining") return "the device is not joining (hostStatus " + d.hostStatus + ")";
    if (action == "erase") {
        d.joinStep = "erase";
    } else if (action == "managed") {
        d.hostStatus = "managed";
        d.joinStep.reset();
        d.joinUrl.reset();
    } else {
        return "no such action: " + action;
    }
    return std::nullopt;
}

Device& PlatformWorld::addDevice(const std::string& secret) {
    devices.push_back({.id = "dev-" + token(8), .secretHash = sys::sha256Hex(secret)});
    return devices.back();
}

// Every field is checked before any is set, so an error leaves the device unchanged. Keys other
// than the seven handled here are ignored.
std::optional<std::string> PlatformWorld::patchDevice(Device& d, const json& f) {
    if (!f.is_object()) return "device fields: a JSON object";
    for (const char* key : {"name", "serial", "hostStatus"}) {
        if (!f.contains(key)) continue;
        if (!f[key].is_string()) return std::string(key) + ": text";
    }
    if (f.contains("ownerAgreed") && !f["ownerAgreed"].is_boolean()) return "ownerAgreed: true or false";
    for (const char* key : {"ownerType", "joinStep", "joinUrl"}) {
        // Each optional field is checked into a scratch value, so nothing is written until all
        // checks have passed.
        std::optional<std::string> probe;
        if (auto e = optionalText(f, key, probe)) return e;
    }
    if (f.contains("name")) d.name = f["name"];
    if (f.contains("serial")) d.serial = f["serial"];
    if (f.contains("hostStatus")) d.hostStatus = f["hostStatus"];
    if (f.contains("ownerAgreed")) d.ownerAgreed = f["ownerAgreed"];
    (void)optionalText(f, "ownerType", d.ownerType);
    (void)optionalText(f, "joinStep", d.joinStep);
    (void)optionalText(f, "joinUrl", d.joinUrl);
    return std::nullopt;
}

std::optional<std::string> PlatformWorld::seed(const json& state) {
    // Parts are applied as they are read, so a failure partway leaves the earlier parts applied. A
    // caller that needs all-or-nothing tries the seed on a spare world first.
    if (!state.is_object()) return "seed: a JSON object";
    if (auto it = state.find("owner"); it != state.end()) {
        if (!it->is_object()) return "owner: an object";
        if (it->contains("name")) {
            if (!(*it)["name"].is_string()) return "owner.name: text";
            ownerName = (*it)["name"];
        }
        if (auto e = optionalText(*it, "payout", payout)) return "owner." + *e;
    }
    if (auto it = state.find("devices"); it != state.end()) {
        if (!it->is_array()) return "devices: an array";
        for (const auto& entry : *it) {
            if (!entry.is_object() || !entry.contains("secret") || !entry["secret"].is_string())
                return "devices[]: objects with a \"secret\"";
            // secret and id are removed because patchDevice sets neither. The secret goes only to
            // addDevice, which keeps only its hash.
            json fields = entry;
            fields.erase("secret");
            std::string id = fields.value("id", "");
            fields.erase("id");
            // Each entry is checked on a scratch Device before a real one is added, so a bad entry
            // adds no device.
            Device probe;
            if (auto e = patchDevice(probe, fields)) return "devices[]." + *e;
            // addDevice draws a random id even when the seed names one. As a result, ids generated
            // later are the same whether or not the seed gave ids.
            Device& d = addDevice(entry["secret"]);
            if (!id.empty()) d.id = id;
            (void)patchDevice(d, fields);
        }
    }
    if (auto it = state.find("feed"); it != state.end()) {
        if (!it->is_object() || !it->contains("version") || !(*it)["version"].is_string())
            return "feed: {\"version\": text}";
        feedVersion = (*it)["version"];
    }
    if (auto it = state.find("bindExpiresIn"); it != state.end()) {
        // The value must be a whole number of seconds, at least 1. It applies only to sessions
        // opened after this point.
        if (!it->is_number_integer() || it->get<int>() < 1) return "bindExpiresIn: seconds, 1 or more";
        bindExpiresIn = *it;
    }
    return std::nullopt;
}

json deviceRecord(const PlatformWorld& w, const Device& d) {
    json r = {{"id", d.id},
              {"name", d.name},
              {"ownerName", w.ownerName},
              {"serial", d.serial},
              {"ownerAgreed", d.ownerAgreed},
              {"hostStatus", d.hostStatus}};
    // Unset optional fields are left out of the record rather than sent as null.
    if (d.ownerType) r["ownerType"] = *d.ownerType;
    if (d.joinStep) r["joinStep"] = *d.joinStep;
    if (d.joinUrl) r["joinUrl"] = *d.joinUrl;
    return r;
}

// deviceId is an empty string until the session is confirmed.
json sessionView(const BindSession& s) {
    return {{"code", s.code},           {"status", s.status},         {"createdAt", iso(s.createdAt)},
            {"expiresIn", s.expiresIn}, {"secretHash", s.secretHash}, {"machine", s.machine},
            {"deviceId", s.deviceId}};
}

json snapshot(const PlatformWorld& w) {
    json sessions = json::array();
    for (const auto& s : w.sessions) sessions.push_back(sessionView(s));
    json devices = json::array();
    for (const auto& d : w.devices) {
        json v = deviceRecord(w, d);
        // The snapshot adds the hash, the last hardware report and the erase flag, none of which
        // the device record carries.
        v["secretHash"] = d.secretHash;
        v["hardware"] = d.hardware;
        v["eraseOpened"] = d.eraseOpened;
        devices.push_back(v);
    }
    json rules = json::array();
    for (const auto& r : w.failRules)
        rules.push_back({{"method", r.method},
                         {"path", r.path},
                         {"status", r.status},
                         {"remaining", r.remaining},
                         {"html", r.html}});
    return {{"now", iso(w.clock.now())},
            {"owner", {{"name", w.ownerName}, {"payout", w.payout ? json(*w.payout) : json()}}},
            {"sessions", sessions},
            {"devices", devices},
            {"feed", {{"version", w.feedVersion}, {"badDigest", w.feedBadDigest}}},
            {"bindExpiresIn", w.bindExpiresIn},
            {"failRules", rules}};
}

}  // namespace velbrin::sim::platform
