/*
 * Builds fake agent answers for the gallery's tool situations with nlohmann JSON. A mount fixture
 * chosen by name is embedded in a full status document, dumped to text and decoded by
 * AgentStatus::decode. Backup entries are built the same way and read by BackupItem::read. Most
 * mount fixtures vary one mounted disk with a backup section: each copies a simpler fixture, then
 * changes or erases keys. Times come from GalleryTimes, so the ISO stamps move with the day the
 * gallery runs.
 */
#include "app/gallery_fixtures.h"

#include <chrono>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "sys/iso8601.h"
#include "sys/local_time.h"

namespace velbrin::app::gallery {

using nlohmann::json;

namespace {

std::string iso(async::WallTime t) {
    return sys::formatInternetDateTime(t, false);
}

// One disk shared by every fixture that has one: 236 GB used of 1 TB.
json disk() {
    return {{"name", "T7"},
            {"usedBytes", std::int64_t{236000000000}},
            {"totalBytes", std::int64_t{1000000000000}},
            {"format", "exFAT"},
            {"interface", "USB 3.2 Gen 2 · 10 Gb/s"}};
}

// The healthy mount: direct IPv6, not cross-border, 12 ms; fixtures change a copy of it.
json mountedBase() {
    return {{"state", "mounted"}, {"path", "direct-ipv6"}, {"crossBorder", false},
            {"volumeName", "T7"}, {"latencyMs", 12},       {"disk", disk()}};
}

json withBackup(json backup) {
    json m = mountedBase();
    m["backup"] = std::move(backup);
    return m;
}

// Free space matching disk(): 1,000,000,000,000 − 236,000,000,000 = 764,000,000,000 bytes.
constexpr std::int64_t kFree = 764000000000;

json failedLocal(const GalleryTimes& t) {
    return withBackup({{"enabled", true},
                       {"encrypted", true},
                       {"freeBytes", kFree},
                       {"state", "failed"},
                       {"error", "先在你电脑上的 velbrin local 里设置这块盘"},
                       {"errorCode", "local_encrypt"},
                       {"lastSuccess", iso(t.t1)}});
}

json failedAuth(const GalleryTimes& t) {
    json m = failedLocal(t);
    // Same as failedLocal but with another message and no errorCode, so the two failures differ in
    // code as well as text.
    m["backup"]["error"] = "连不上你电脑上的备份盘：认证失败";
    m["backup"].erase("errorCode");
    return m;
}

json off() {
    return withBackup({{"enabled", false}, {"state", "off"}, {"freeBytes", kFree}});
}

// Maps a fixture name to its localMount JSON; an unknown name yields JSON null.
json mountFixture(const GalleryTimes& t, const std::string& name) {
    if (name == "idle") return {{"state", "idle"}};
    // Differs from the healthy mount in path, cross-border flag and latency, 180 ms against 12.
    if (name == "slow") {
        return {{"state", "mounted"}, {"path", "direct-ipv4"}, {"crossBorder", true},
                {"volumeName", "T7"}, {"latencyMs", 180},      {"disk", disk()}};
    }
    if (name == "connecting") return {{"state", "connecting"}, {"volumeName", "T7"}, {"disk", disk()}};
    if (name == "unreachable") {
        return {{"state", "unreachable"},
                {"volumeName", "T7"},
                {"reason", "你那边的网络在运营商级 NAT 后面，和这台 Mac 之间建不起直连"},
                {"disk", disk()}};
    }
    // "on" has needPassword false and a last success at t1; "on-first" below has neither, a backup
    // with no success yet.
    if (name == "on") {
        return withBackup({{"enabled", true},
                           {"state", "idle"},
                           {"encrypted", true},
                           {"needPassword", false},
                           {"lastSuccess", iso(t.t1)},
                           {"freeBytes", kFree}});
    }
    if (name == "on-first") {
        return withBackup({{"enabled", true}, {"encrypted", true}, {"freeBytes", kFree}, {"state", "idle"}});
    }
    if (name == "running") {
        // The progress figures agree: 3.2 GB of 9.4 GB is about 0.34.
        return withBackup({{"enabled", true},
                           {"state", "running"},
                           {"encrypted", true},
                           {"lastSuccess", iso(t.t1)},
                           {"progress",
                            {{"percent", 0.34},
                             {"bytes", std::int64_t{3200000000}},
                             {"totalBytes", std::int64_t{9400000000}},
                             {"timeRemaining", 365}}},
                           {"sent", std::int64_t{2900000000}},
                           {"speed", 2100000}});
    }
    if (name == "failed-local") return failedLocal(t);
    if (name == "failed-auth") return failedAuth(t);
    // Starts from the local failure, keeps lastSuccess, encryption and free space, and swaps both
    // error fields for the holder's name.
    if (name == "held") {
        json m = failedLocal(t);
        m["backup"]["state"] = "held";
        m["backup"]["heldBy"] = "velbrin 4659";
        m["backup"].erase("error");
        m["backup"].erase("errorCode");
        return m;
    }
    // Keeps failedAuth's missing errorCode and only replaces the message.
    if (name == "failed-retry") {
        json m = failedAuth(t);
        m["backup"]["error"] = "还没连上你电脑上的备份盘，正在重试";
        return m;
    }
    // Unlike off(), carries needPassword and no freeBytes.
    if (name == "off-password") return withBackup({{"enabled", false}, {"state", "off"}, {"needPassword", true}});
    if (name == "off") return off();
    // The local section reports the drive not ready with a code here, and ready with no code in
    // the next fixture.
    if (name == "off-local-missing") {
        json m = off();
        m["backup"]["local"] = {{"ready", false}, {"code", "local_encrypt"}};
        return m;
    }
    if (name == "off-local-ready") {
        json m = off();
        m["backup"]["local"] = {{"ready", true}};
        return m;
    }
    // A deletion of backup C02X in progress, 290 of 645 done.
    if (name == "deleting") {
        return withBackup(
            {{"enabled", false}, {"state", "off"}, {"deleting", {{"serial", "C02X"}, {"done", 290}, {"total", 645}}}});
    }
    return nullptr;
}

// Builds one backup entry by serial; all share model and verified, and only K0GY is current. An
// unknown name yields JSON null.
json backupItem(const GalleryTimes& t, const std::string& name) {
    const auto item = [](const char* serial, const char* computer, std::string latest, std::int64_t size,
                         const char* os, bool current) {
        return json{{"serial", serial},  {"computerName", computer}, {"model", "Mac mini · M4"}, {"latest", latest},
                    {"sizeBytes", size}, {"osVersion", os},          {"verified", true},         {"current", current}};
    };
    if (name == "K0GY") return item("K0GY", "velbrin 4827", iso(t.t1), 96000000000, "26.1", true);
    if (name == "H7QX") return item("H7QX", "velbrin 5310", "2026-10-02T12:40:00Z", 41000000000, "26.0", false);
    if (name == "C02X") return item("C02X", "velbrin 4659", iso(t.t2), 96000000000, "26.1", false);
    // A copy of C02X with only osVersion raised.
    if (name == "C02X-newer") {
        json c = backupItem(t, "C02X");
        c["osVersion"] = "99.2.1";
        return c;
    }
    return nullptr;
}

}  // namespace

// t1 and t2 use now's local date, so they lie after now when the gallery runs before those times.
GalleryTimes GalleryTimes::at(async::WallTime now) {
    const sys::LocalDateTime today = sys::toLocal(now);
    return {now, sys::fromLocal(today.year, today.month, today.day, 3, 12),
            sys::fromLocal(today.year, today.month, today.day, 15, 43)};
}

std::string mockStatusJson(const GalleryTimes& times, const std::string& mount, bool envWarn) {
    // 1,987,200 s is 23 × 86,400, so the rental ends 23 days from now; the cast below brings the
    // sum back to WallTime's duration for iso().
    const auto endsAt = times.now + std::chrono::seconds(1987200);
    json status = {
        {"version", "0.9.26"},
        {"platform", {{"ok", true}}},
        {"relay", {{"name", "relay-1"}, {"connected", true}}},
        {"network", {{"capped", true}, {"capDown", 200}, {"capUp", 30}}},
        {"mdm", {{"enrolled", true}}},
        {"lan", {{"on", true}}},
        {"uu", {{"state", "installed"}}},
        {"rental",
         {{"status", "active"},
          {"kind", "month"},
          {"endsAt", iso(std::chrono::time_point_cast<async::WallTime::duration>(endsAt))},
          {"verifiedAt", "2026-11-20T00:00:00Z"},
          {"tenantName", "示例租客"}}},
        {"localMount", mountFixture(times, mount)},
    };
    // Flips platform.ok and lan.on to false; every other key stays as built.
    if (envWarn) {
        status["platform"]["ok"] = false;
        if (status.contains("lan")) status["lan"]["on"] = false;
    }
    return status.dump();
}

std::optional<tenant::AgentStatus> mockStatus(const GalleryTimes& times, const std::string& mount, bool envWarn) {
    return tenant::AgentStatus::decode(mockStatusJson(times, mount, envWarn));
}

std::vector<tenant::BackupItem> backupItems(const GalleryTimes& times, const std::vector<std::string>& names) {
    std::vector<tenant::BackupItem> items;
    for (const std::string& name : names) {
        // Each entry goes through BackupItem::read as a fetched one would, and is pushed only when
        // read returns a value.
        if (auto item = tenant::BackupItem::read(backupItem(times, name))) items.push_back(std::move(*item));
    }
    return items;
}

}  // namespace velbrin::app::gallery
