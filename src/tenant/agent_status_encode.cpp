/*
 * Turns an AgentStatus back into the JSON shape the decoder reads, with one write overload per
 * nested record. Members the decoder requires are always written. Optional members go through put,
 * putDate and putRecord, which leave the key out entirely when the value is empty, so a decoded
 * status encodes without gaining nulls. Dates go through dateText, which keeps the sub-second
 * part. toJson builds the required parts in one object first and then adds the optional records to
 * it.
 */
#include <chrono>
#include <cstdio>

#include "sys/iso8601.h"
#include "tenant/agent_status.h"

namespace velbrin::tenant {

namespace {

using nlohmann::json;
using S = AgentStatus;

// ISO 8601 UTC; a sub-second part is written to the microsecond so that a
// decoded date encodes back to the same instant.
std::string dateText(async::WallTime t) {
    using namespace std::chrono;
    // The remainder for a pre-epoch instant is negative, so a second is added and the modulo taken
    // again to land in [0, 1 s). Paired with floor<seconds> below, this keeps the instant: −0.25 s
    // gives −250 ms + 1 s = 750 ms, floor gives −1 s, and −1 s + 750 ms is the original time.
    const auto micros = (t.time_since_epoch() % seconds(1) + seconds(1)) % seconds(1);
    // Whole seconds go to the plain formatter, so such dates are written with no fractional part
    // at all.
    if (micros.count() == 0) return sys::formatInternetDateTime(t);
    std::string text = sys::formatInternetDateTime(floor<seconds>(t));
    char fraction[16];
    std::snprintf(fraction, sizeof fraction, ".%06lld", static_cast<long long>(micros.count()));
    // The fraction goes before the last character of the formatted text, which keeps the trailing
    // zone designator at the end.
    text.insert(text.size() - 1, fraction);
    return text;
}

// Writes the member only when it holds a value.
template <class T>
void put(json& out, const char* key, const std::optional<T>& v) {
    if (v) out[key] = *v;
}
void putDate(json& out, const char* key, const std::optional<async::WallTime>& v) {
    if (v) out[key] = dateText(*v);
}
// `write` is overloaded, so callers name T explicitly; the pointer type json (*)(const T&) then
// selects the matching overload.
template <class T>
void putRecord(json& out, const char* key, const std::optional<T>& v, json (*write)(const T&)) {
    if (v) out[key] = write(*v);
}

json write(const S::Paused& p) {
    json o = json::object();
    putDate(o, "at", p.at);
    put(o, "kind", p.kind);
    return o;
}

// id, kind, tier and at are always written because the decoder requires them; n and note are
// written only when set.
json write(const S::Violation& v) {
    json o = {{"id", v.id}, {"kind", v.kind}, {"tier", v.tier}, {"at", dateText(v.at)}};
    put(o, "n", v.n);
    put(o, "note", v.note);
    return o;
}

json write(const S::Rental& r) {
    json o = {{"status", r.status}};
    put(o, "kind", r.kind);
    putDate(o, "startedAt", r.startedAt);
    putDate(o, "endsAt", r.endsAt);
    putRecord<S::Paused>(o, "paused", r.paused, write);
    putDate(o, "protectedUntil", r.protectedUntil);
    put(o, "monthPrice", r.monthPrice);
    put(o, "weekPrice", r.weekPrice);
    put(o, "renewed", r.renewed);
    putDate(o, "verifiedAt", r.verifiedAt);
    putDate(o, "verifyDeadline", r.verifyDeadline);
    put(o, "verifyError", r.verifyError);
    put(o, "tenantName", r.tenantName);
    // An absent list writes no key, while a present empty list writes [], matching the distinction
    // the decoder keeps.
    if (r.violations) {
        json list = json::array();
        for (const auto& v : *r.violations) list.push_back(write(v));
        o["violations"] = std::move(list);
    }
    return o;
}

json write(const S::Lock& l) {
    json o = {{"locked", l.locked}};
    put(o, "reason", l.reason);
    putDate(o, "lockAt", l.lockAt);
    return o;
}

json write(const S::Disk& d) {
    json o = json::object();
    put(o, "name", d.name);
    put(o, "usedBytes", d.usedBytes);
    put(o, "totalBytes", d.totalBytes);
    put(o, "format", d.format);
    put(o, "interface", d.interface);
    return o;
}

json write(const S::Progress& p) {
    json o = json::object();
    put(o, "phase", p.phase);
    put(o, "percent", p.percent);
    put(o, "bytes", p.bytes);
    put(o, "totalBytes", p.totalBytes);
    put(o, "timeRemaining", p.timeRemaining);
    return o;
}

json write(const S::Deleting& d) {
    json o = {{"serial", d.serial}};
    put(o, "done", d.done);
    put(o, "total", d.total);
    return o;
}

json write(const S::DeleteError& e) {
    json o = {{"serial", e.serial}};
    put(o, "error", e.error);
    return o;
}

json write(const S::LocalInit& l) {
    json o = {{"ready", l.ready}};
    put(o, "code", l.code);
    return o;
}

// Every Backup member is optional, so an empty Backup encodes as {}; whether the key appears at
// all is decided one level up by putRecord.
json write(const S::Backup& b) {
    json o = json::object();
    put(o, "enabled", b.enabled);
    put(o, "state", b.state);
    put(o, "encrypted", b.encrypted);
    put(o, "needPassword", b.needPassword);
    putDate(o, "lastSuccess", b.lastSuccess);
    put(o, "needBytes", b.needBytes);
    put(o, "freeBytes", b.freeBytes);
    putRecord<S::Progress>(o, "progress", b.progress, write);
    put(o, "error", b.error);
    put(o, "errorCode", b.errorCode);
    putRecord<S::Deleting>(o, "deleting", b.deleting, write);
    putRecord<S::DeleteError>(o, "deleteError", b.deleteError, write);
    putRecord<S::LocalInit>(o, "local", b.local, write);
    put(o, "sent", b.sent);
    put(o, "speed", b.speed);
    put(o, "heldBy", b.heldBy);
    return o;
}

json write(const S::Migration& m) {
    json o = json::object();
    put(o, "state", m.state);
    return o;
}

json write(const S::LocalMount& m) {
    json o = {{"state", m.state}};
    put(o, "path", m.path);
    put(o, "crossBorder", m.crossBorder);
    put(o, "volumeName", m.volumeName);
    put(o, "readOnly", m.readOnly);
    put(o, "reason", m.reason);
    put(o, "latencyMs", m.latencyMs);
    putRecord<S::Disk>(o, "disk", m.disk, write);
    putRecord<S::Backup>(o, "backup", m.backup, write);
    putRecord<S::Migration>(o, "migration", m.migration, write);
    return o;
}

json write(const S::Display& d) {
    json o = json::object();
    put(o, "w", d.w);
    put(o, "h", d.h);
    return o;
}

json write(const S::LAN& l) {
    return {{"on", l.on}};
}

}  // namespace

// platform, network and uu are built separately because they mix required and optional members.
// relay and mdm have only required members and are written inline.
nlohmann::json AgentStatus::toJson() const {
    json platformJson = {{"ok", platform.ok}};
    putDate(platformJson, "lastOk", platform.lastOk);
    json networkJson = {{"capped", network.capped}, {"capDown", network.capDown}, {"capUp", network.capUp}};
    put(networkJson, "down", network.down);
    put(networkJson, "up", network.up);
    json uuJson = {{"state", uu.state}};
    put(uuJson, "step", uu.step);
    put(uuJson, "done", uu.done);
    put(uuJson, "total", uu.total);
    put(uuJson, "error", uu.error);

    json o = {
        {"version", version},
        {"platform", std::move(platformJson)},
        {"relay", {{"name", relay.name}, {"connected", relay.connected}}},
        {"network", std::move(networkJson)},
        {"mdm", {{"enrolled", mdm.enrolled}}},
        {"uu", std::move(uuJson)},
    };
    // Optional records are added after the initializer, so an empty optional leaves its key out
    // instead of writing null.
    putRecord<LAN>(o, "lan", lan, write);
    putRecord<Display>(o, "display", display, write);
    putRecord<Rental>(o, "rental", rental, write);
    putRecord<Lock>(o, "lock", lock, write);
    putRecord<LocalMount>(o, "localMount", localMount, write);
    putDate(o, "netTestedAt", netTestedAt);
    put(o, "city", city);
    return o;
}

}  // namespace velbrin::tenant
