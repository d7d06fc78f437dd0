/*
 * Turns an agent status JSON document into an AgentStatus, with one reader function per nested
 * record. readStatus is the root. It reads the members a status must carry with the required*
 * helpers and the rest with the optional* helpers. Nested optional objects go through
 * optionalRecord, so an absent object leaves the field empty. Both public decode overloads, one
 * for a parsed document and one for text, pass readStatus to sys::json::decode, which yields the
 * optional result. The key names must match the ones the encoder writes, so changing one side
 * means changing the other.
 */
#include <functional>

#include "sys/json_read.h"
#include "tenant/agent_status.h"

namespace velbrin::tenant {

namespace {

using nlohmann::json;
using namespace sys::json;
using S = AgentStatus;

// Reads a nested object only when optionalObject finds it under `key`, then hands it to `read`. T
// is deduced from the reader's return type, so each reader must be a plain, non-overloaded
// function that returns its record by value.
template <class T>
std::optional<T> optionalRecord(const json& o, std::string_view key, T (*read)(const json&)) {
    const json* v = optionalObject(o, key);
    if (!v) return std::nullopt;
    return read(*v);
}

S::Platform readPlatform(const json& o) {
    return {requiredBool(o, "ok"), optionalDate(o, "lastOk")};
}

S::Relay readRelay(const json& o) {
    return {requiredString(o, "name"), requiredBool(o, "connected")};
}

S::Network readNetwork(const json& o) {
    return {requiredBool(o, "capped"), requiredInt(o, "capDown"), requiredInt(o, "capUp"), optionalInt(o, "down"),
            optionalInt(o, "up")};
}

S::MDM readMDM(const json& o) {
    return {requiredBool(o, "enrolled")};
}

S::LAN readLAN(const json& o) {
    return {requiredBool(o, "on")};
}

S::Display readDisplay(const json& o) {
    return {optionalInt(o, "w"), optionalInt(o, "h")};
}

S::Paused readPaused(const json& o) {
    return {optionalDate(o, "at"), optionalString(o, "kind")};
}

// Violations are array elements, not values fetched through optionalObject or requiredObject, so
// nothing upstream checks their type. A non-object element therefore throws DecodeError here, and
// one bad entry aborts reading the rental instead of being skipped.
S::Violation readViolation(const json& o) {
    if (!o.is_object()) throw DecodeError("violation: not an object");
    return {requiredString(o, "id"), requiredString(o, "kind"), requiredString(o, "tier"),
            requiredDate(o, "at"),   optionalInt(o, "n"),       optionalString(o, "note")};
}

// Only `status` is required. An absent `violations` key leaves the optional list empty, which is
// distinct from a present empty array; that gives an empty vector.
S::Rental readRental(const json& o) {
    S::Rental r;
    r.status = requiredString(o, "status");
    r.kind = optionalString(o, "kind");
    r.startedAt = optionalDate(o, "startedAt");
    r.endsAt = optionalDate(o, "endsAt");
    r.paused = optionalRecord(o, "paused", readPaused);
    r.protectedUntil = optionalDate(o, "protectedUntil");
    r.monthPrice = optionalInt(o, "monthPrice");
    r.weekPrice = optionalInt(o, "weekPrice");
    r.renewed = optionalBool(o, "renewed");
    r.verifiedAt = optionalDate(o, "verifiedAt");
    r.verifyDeadline = optionalDate(o, "verifyDeadline");
    r.verifyError = optionalString(o, "verifyError");
    r.tenantName = optionalString(o, "tenantName");
    if (const json* list = optionalArray(o, "violations")) {
        std::vector<S::Violation> vs;
        // Reserved from the array size, since each element becomes exactly one violation or the
        // loop throws.
        vs.reserve(list->size());
        for (const auto& v : *list) vs.push_back(readViolation(v));
        r.violations = std::move(vs);
    }
    return r;
}

S::UU readUU(const json& o) {
    return {requiredString(o, "state"), optionalString(o, "step"), optionalInt(o, "done"), optionalInt(o, "total"),
            optionalString(o, "error")};
}

S::Lock readLock(const json& o) {
    return {requiredBool(o, "locked"), optionalString(o, "reason"), optionalDate(o, "lockAt")};
}

S::Disk readDisk(const json& o) {
    return {optionalString(o, "name"), optionalInt(o, "usedBytes"), optionalInt(o, "totalBytes"),
            optionalString(o, "format"), optionalString(o, "interface")};
}

S::Progress readProgress(const json& o) {
    return {optionalString(o, "phase"), optionalDouble(o, "percent"), optionalInt(o, "bytes"),
            optionalInt(o, "totalBytes"), optionalDouble(o, "timeRemaining")};
}

S::Deleting readDeleting(const json& o) {
    return {requiredString(o, "serial"), optionalInt(o, "done"), optionalInt(o, "total")};
}

S::DeleteError readDeleteError(const json& o) {
    return {requiredString(o, "serial"), optionalString(o, "error")};
}

S::LocalInit readLocalInit(const json& o) {
    return {requiredBool(o, "ready"), optionalString(o, "code")};
}

// Every Backup member is optional, including the nested progress, deleting, deleteError and local
// records, so an empty object decodes to a Backup with nothing set.
S::Backup readBackup(const json& o) {
    S::Backup b;
    b.enabled = optionalBool(o, "enabled");
    b.state = optionalString(o, "state");
    b.encrypted = optionalBool(o, "encrypted");
    b.needPassword = optionalBool(o, "needPassword");
    b.lastSuccess = optionalDate(o, "lastSuccess");
    b.needBytes = optionalInt(o, "needBytes");
    b.freeBytes = optionalInt(o, "freeBytes");
    b.progress = optionalRecord(o, "progress", readProgress);
    b.error = optionalString(o, "error");
    b.errorCode = optionalString(o, "errorCode");
    b.deleting = optionalRecord(o, "deleting", readDeleting);
    b.deleteError = optionalRecord(o, "deleteError", readDeleteError);
    b.local = optionalRecord(o, "local", readLocalInit);
    b.sent = optionalInt(o, "sent");
    b.speed = optionalDouble(o, "speed");
    b.heldBy = optionalString(o, "heldBy");
    return b;
}

S::Migration readMigration(const json& o) {
    return {optionalString(o, "state")};
}

// `state` is the one required member; the disk, backup and migration records are read only when
// present.
S::LocalMount readLocalMount(const json& o) {
    S::LocalMount m;
    m.state = requiredString(o, "state");
    m.path = optionalString(o, "path");
    m.crossBorder = optionalBool(o, "crossBorder");
    m.volumeName = optionalString(o, "volumeName");
    m.readOnly = optionalBool(o, "readOnly");
    m.reason = optionalString(o, "reason");
    m.latencyMs = optionalInt(o, "latencyMs");
    m.disk = optionalRecord(o, "disk", readDisk);
    m.backup = optionalRecord(o, "backup", readBackup);
    m.migration = optionalRecord(o, "migration", readMigration);
    return m;
}

// `version` and the platform, relay, network, mdm and uu objects are required. The lan, display,
// rental, lock and localMount records, netTestedAt and city may be absent. Lookups are by key, so
// the read order follows the struct, not the document.
AgentStatus readStatus(const json& o) {
    AgentStatus s;
    s.version = requiredString(o, "version");
    s.platform = readPlatform(requiredObject(o, "platform"));
    s.relay = readRelay(requiredObject(o, "relay"));
    s.network = readNetwork(requiredObject(o, "network"));
    s.mdm = readMDM(requiredObject(o, "mdm"));
    s.lan = optionalRecord(o, "lan", readLAN);
    s.display = optionalRecord(o, "display", readDisplay);
    s.rental = optionalRecord(o, "rental", readRental);
    s.lock = optionalRecord(o, "lock", readLock);
    s.localMount = optionalRecord(o, "localMount", readLocalMount);
    s.uu = readUU(requiredObject(o, "uu"));
    s.netTestedAt = optionalDate(o, "netTestedAt");
    s.city = optionalString(o, "city");
    return s;
}

}  // namespace

// Both overloads share readStatus, so the text path and the document path accept exactly the same
// shapes.
std::optional<AgentStatus> AgentStatus::decode(const nlohmann::json& doc) {
    return sys::json::decode<AgentStatus>(doc, std::function<AgentStatus(const json&)>(readStatus));
}

std::optional<AgentStatus> AgentStatus::decode(std::string_view text) {
    return sys::json::decode<AgentStatus>(text, std::function<AgentStatus(const json&)>(readStatus));
}

}  // namespace velbrin::tenant
