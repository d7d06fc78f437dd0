/*
 * Builds the named starting states of the simulated agent. loadScenario resets all world state,
 * lays down the common status from baseStatus, then runs the scenario's build function, most of
 * which start from rentedMonth and overwrite a few fields. Dates are offsets from the clock's
 * present through nowIso and inIso, so a scenario looks the same whenever it is loaded.
 * scenarios() exposes names and summaries in table order.
 */
#include "sim/agent/scenarios.h"

#include <functional>

namespace velbrin::sim::agent {

namespace {

// Durations in seconds, given to inIso as offsets from now, negative for the past.
constexpr double kMinute = 60;
constexpr double kHour = 3600;
constexpr double kDay = 86400;

// Common to every scenario: platform reachable, relay connected, network capped, UU not installed
// and no rental.
json baseStatus(const AgentWorld& w) {
    return {{"version", "2.4.1"},
            {"platform", {{"ok", true}, {"lastOk", w.nowIso()}}},
            {"relay", {{"name", "tokyo-2"}, {"connected", true}}},
            {"network", {{"capped", true}, {"capDown", 300}, {"capUp", 100}, {"down", 287}, {"up", 94}}},
            {"mdm", {{"enrolled", true}}},
            {"lan", {{"on", true}}},
            {"display", {{"w", 1920}, {"h", 1080}}},
            {"uu", {{"state", "none"}}},
            {"netTestedAt", w.inIso(-10 * kMinute)},
            {"city", "东京"}};
}

// verifiedAt lies 15 minutes after the start; startedAgo of 10 days gives a verification 10 days
// minus 15 minutes ago.
json rental(const AgentWorld& w, const std::string& kind, double startedAgo, double endsIn) {
    return {{"status", "active"},
            {"kind", kind},
            {"startedAt", w.inIso(-startedAgo)},
            {"endsAt", w.inIso(endsIn)},
            {"monthPrice", 12800},
            {"weekPrice", 3800},
            {"renewed", false},
            {"verifiedAt", w.inIso(-startedAgo + 15 * kMinute)},
            {"tenantName", "陈小雨"},
            {"violations", json::array()}};
}

// Only the format varies; disk-not-ready passes exFAT.
json disk(const std::string& format = "APFS") {
    return {{"name", "Samsung T7"},
            {"usedBytes", 412'000'000'000LL},
            {"totalBytes", 1'000'000'000'000LL},
            {"format", format},
            {"interface", "USB 3.2 · 10 Gb/s"}};
}

// Carries the given backup object, which mountedDisk and backupOf then find.
json mounted(json backup) {
    return {{"state", "mounted"}, {"path", "direct-ipv6"}, {"crossBorder", false}, {"volumeName", "小雨的移动硬盘"},
            {"readOnly", false},  {"latencyMs", 38},       {"disk", disk()},       {"backup", std::move(backup)}};
}

// code is written only when non-empty, so enableBackup falls back to local_share for a not-ready
// disk without one.
json backupOff(bool ready = true, const std::string& code = "") {
    json local = {{"ready", ready}};
    if (!code.empty()) local["code"] = code;
    return {{"enabled", false},
            {"encrypted", true},
            {"needBytes", 9'600'000'000LL},
            {"freeBytes", 588'000'000'000LL},
            {"local", local}};
}

// Verified and current: deleteBackup refuses it and openMigration ignores it, so a list holding
// only this item offers no migration.
json thisMacItem(const AgentWorld& w, double ago) {
    return {{"serial", w.thisSerial},
            {"computerName", "velbrin Mac mini 东京 07"},
            {"model", "Mac mini"},
            {"latest", w.inIso(-ago)},
            {"sizeBytes", 9'600'000'000LL},
            {"osVersion", "15.3.1"},
            {"verified", true},
            {"current", true}};
}

// The month rental everything "rented" starts from: verified, UU installed,
// the tenant's disk mounted with the daily backup on.
void rentedMonth(AgentWorld& w) {
    w.status["rental"] = rental(w, "month", 10 * kDay, 20 * kDay);
    w.status["uu"] = {{"state", "installed"}};
    json backup = backupOff();
    backup["enabled"] = true;
    backup["state"] = "idle";
    // The last success matches the 20-hour age of the listed backup of this Mac.
    backup["lastSuccess"] = w.inIso(-20 * kHour);
    w.status["localMount"] = mounted(backup);
    w.backups = json::array({thisMacItem(w, 20 * kHour)});
}

void unverified(AgentWorld& w) {
    // Drops the verification and sets a five-hour deadline; trial overwrites that deadline
    // afterwards.
    w.status["rental"].erase("verifiedAt");
    w.status["rental"]["verifyDeadline"] = w.inIso(5 * kHour);
}

void upgradeTo(AgentWorld& w, const std::string& state) {
    w.upgrade = {
        {"state", state},        {"target", "15.4"},  {"downloaded", 1'500'000'000LL}, {"total", 12'300'000'000LL},
        {"percent", 1.5 / 12.3}, {"speed", 8'300'000}};
    // A ready upgrade is fully downloaded, has no speed, and gets a deadline from the
    // upgradeReadySeconds knob passed through clock.wallSpan.
    if (state == "ready") {
        w.upgrade["downloaded"] = 12'300'000'000LL;
        w.upgrade["percent"] = 1.0;
        w.upgrade.erase("speed");
        w.upgrade["deadline"] = w.inIso(w.clock.wallSpan(w.knobNumber("upgradeReadySeconds")));
    }
}

// Pairs the listed name and summary with the function that fills in the state after loadScenario's
// reset.
struct Scenario {
    ScenarioInfo info;
    std::function<void(AgentWorld&)> build;
};

const std::vector<Scenario>& table() {
    // This order is the order scenarios() and the control page show; builds run after knobs return
    // to defaults, so a knob set in a build survives the load.
    static const std::vector<Scenario> t = {
        {{"unrented", "托管中，没有出租：没有租约，UU 没装，没挂盘"}, [](AgentWorld&) {}},
        {{"rented-month", "月租使用中：已验证，UU 已装，盘已挂上，每天备份已开启"}, rentedMonth},
        {{"rented-week", "周租使用中，已续租；没挂盘"},
         [](AgentWorld& w) {
             w.status["rental"] = rental(w, "week", 3 * kDay, 4 * kDay);
             // With renewed true, stepRental moves endsAt one week on when it passes and clears
             // the flag.
             w.status["rental"]["renewed"] = true;
             w.status["uu"] = {{"state", "installed"}};
         }},
        {{"trial", "试用：还没验证 Apple 账户（2 小时内），UU 没装"},
         [](AgentWorld& w) {
             w.status["rental"] = rental(w, "trial", kHour, 71 * kHour);
             unverified(w);
             // Overrides the five-hour deadline set by unverified with two hours.
             w.status["rental"]["verifyDeadline"] = w.inIso(2 * kHour);
         }},
        {{"ending-soon", "月租 90 分钟后到期，没续租"},
         [](AgentWorld& w) {
             rentedMonth(w);
             // Replaces the month rental with one started 30 days minus 90 minutes ago and ending
             // in 90 minutes, still with renewed false.
             w.status["rental"] = rental(w, "month", 30 * kDay - 90 * kMinute, 90 * kMinute);
         }},
        {{"grace", "租期已到，50 分钟内可以续租或备份，之后抹盘"},
         [](AgentWorld& w) {
             rentedMonth(w);
             // Ended ten minutes ago and protected 50 more; when protectedUntil passes, stepRental
             // erases rental, lock and mount and resets UU.
             w.status["rental"]["status"] = "ended";
             w.status["rental"]["endsAt"] = w.inIso(-10 * kMinute);
             w.status["rental"]["protectedUntil"] = w.inIso(50 * kMinute);
         }},
        {{"locking", "租期已到且连不上平台：20 分钟后断开并注销"},
         [](AgentWorld& w) {
             rentedMonth(w);
             w.status["rental"]["status"] = "ended";
             w.status["rental"]["endsAt"] = w.inIso(-20 * kMinute);
             w.status["rental"]["protectedUntil"] = w.inIso(40 * kMinute);
             // With the platform down and a lock already present, scheduleLock leaves this lock
             // alone; it locks at 20 minutes, before the 40-minute protection ends.
             w.status["platform"] = {{"ok", false}, {"lastOk", w.inIso(-12 * kMinute)}};
             w.status["relay"]["connected"] = false;
             w.status["lock"] = {{"locked", false}, {"reason", "lease_ended"}, {"lockAt", w.inIso(20 * kMinute)}};
         }},
        {{"paused", "这一单暂停核对中（限速被撤掉）"},
         [](AgentWorld& w) {
             rentedMonth(w);
             w.status["rental"]["paused"] = {{"at", w.inIso(-25 * kMinute)}, {"kind", "review"}};
             // A fixed id rather than the v-<stamp>-<n> form addViolation generates.
             w.status["rental"]["violations"] = json::array(
                 {{{"id", "v-paused-1"}, {"kind", "cap_removed"}, {"tier", "light"}, {"at", w.inIso(-30 * kMinute)}}});
         }},
        {{"mismatch", "验证失败：Mac 上的 Apple 账户和注册的不一致"},
         [](AgentWorld& w) {
             rentedMonth(w);
             unverified(w);
             w.status["rental"]["verifyError"] = "appleid_mismatch";
         }},
        {{"violations", "月租使用中，每 45 秒记一次违规"},
         [](AgentWorld& w) {
             rentedMonth(w);
             // Set after defaultKnobs in loadScenario, so violations come one per 45 machine
             // seconds.
             w.knobs["violationEverySeconds"] = 45;
         }},
        {{"backup-first-run", "盘已挂上并初始化，换机备份还没开启"},
         [](AgentWorld& w) {
             rentedMonth(w);
             w.status["localMount"]["backup"] = backupOff();
             // No backup of this Mac exists yet.
             w.backups = json::array();
         }},
        {{"backup-running", "第一次备份进行中（35%）"},
         [](AgentWorld& w) {
             rentedMonth(w);
             json backup = backupOff();
             backup["enabled"] = true;
             backup["state"] = "running";
             // The numbers agree: 3.36 GB of 9.6 GB is 35 percent, and sent matches bytes.
             backup["progress"] = {{"phase", "copying"},
                                   {"percent", 0.35},
                                   {"bytes", 3'360'000'000LL},
                                   {"totalBytes", 9'600'000'000LL},
                                   {"timeRemaining", 104.0}};
             backup["sent"] = 3'360'000'000LL;
             backup["speed"] = 60'000'000.0;
             w.status["localMount"]["backup"] = backup;
             w.backups = json::array();
         }},
        {{"backup-found", "盘上有另一台 Mac（macOS 15.4）的备份，可以迁移"},
         [](AgentWorld& w) {
             rentedMonth(w);
             w.status["localMount"]["backup"] = backupOff();
             // Only the first item is verified and from another Mac, which is what openMigration
             // needs; the second is an unverified one.
             w.backups = json::array({{{"serial", "F9KQ2L7XMD"},
                                       {"computerName", "velbrin 小雨的 MacBook Pro"},
                                       {"model", "MacBook Pro"},
                                       {"latest", w.inIso(-2 * kDay)},
                                       {"sizeBytes", 86'000'000'000LL},
                                       {"osVersion", "15.4"},
                                       {"verified", true},
                                       {"current", false}},
                                      {{"serial", "C02XL0AAJG5H"},
                                       {"computerName", "velbrin 旧 iMac"},
                                       {"model", "iMac19,1"},
                                       {"createdAt", w.inIso(-40 * kDay)},
                                       {"sizeBytes", 120'000'000'000LL},
                                       {"osVersion", "13.6"},
                                       {"verified", false},
                                       {"current", false}}});
         }},
        {{"disk-not-ready", "盘挂上了但不是 Mac 格式（exFAT），要先在 velbrin local 里初始化"},
         [](AgentWorld& w) {
             rentedMonth(w);
             w.status["localMount"]["disk"] = disk("exFAT");
             // ready false with code local_format, which enableBackup answers as its code.
             w.status["localMount"]["backup"] = backupOff(false, "local_format");
             w.backups = json::array();
         }},
        {{"mount-connecting", "正在连接租客的盘，几秒后挂上"},
         [](AgentWorld& w) {
             rentedMonth(w);
             // Has no backup key and fails mountedDisk, so disk operations refuse until the state
             // becomes mounted.
             w.status["localMount"] = {{"state", "connecting"}, {"volumeName", "小雨的移动硬盘"}, {"disk", disk()}};
             w.backups = json::array();
         }},
        {{"mount-unreachable", "打不通直连"},
         [](AgentWorld& w) {
             rentedMonth(w);
             w.status["localMount"] = {
                 {"state", "unreachable"}, {"volumeName", "小雨的移动硬盘"}, {"reason", w.knobText("mountReason")}};
             w.backups = json::array();
         }},
        {{"mount-slow", "跨境直连挂载（230 ms），本月免费加速用完"},
         [](AgentWorld& w) {
             rentedMonth(w);
             w.status["localMount"]["crossBorder"] = true;
             w.status["localMount"]["path"] = "direct-ipv4";
             w.status["localMount"]["latencyMs"] = 230;
         }},
        {{"uu-installing", "UU 远程正在下载（12 / 80 MB）"},
         [](AgentWorld& w) {
             rentedMonth(w);
             // 12.5 MB done of 80 MB.
             w.status["uu"] = {
                 {"state", "installing"}, {"step", "download"}, {"done", 12'500'000}, {"total", 80'000'000}};
         }},
        {{"upgrade-downloading", "平台推送的 macOS 15.4 正在下载"},
         [](AgentWorld& w) {
             rentedMonth(w);
             upgradeTo(w, "downloading");
         }},
        {{"upgrade-ready", "macOS 15.4 已下载好，10 分钟后自动重启安装"},
         [](AgentWorld& w) {
             rentedMonth(w);
             upgradeTo(w, "ready");
         }},
    };
    return t;
}

}  // namespace

const std::vector<ScenarioInfo>& scenarios() {
    // Computed once from table() on first call.
    static const std::vector<ScenarioInfo> names = [] {
        std::vector<ScenarioInfo> out;
        for (const auto& s : table()) out.push_back(s.info);
        return out;
    }();
    return names;
}

bool loadScenario(AgentWorld& w, const std::string& name) {
    for (const auto& s : table()) {
        if (s.info.name != name) continue;
        w.scenario = name;
        // Knobs, misbehaviour, each phase timer, the violation timer and the tokens are all reset,
        // so nothing from the previous scenario carries over.
        w.knobs = defaultKnobs();
        w.misbehave = Misbehaviour{};
        for (PhaseTimer* t :
             {&w.uuTimer, &w.mountTimer, &w.backupTimer, &w.deleteTimer, &w.migrationTimer, &w.upgradeTimer})
            t->reset();
        w.violationTimer = 0;
        w.verifyTokens.clear();
        // Marks the present machine time as the last one stepped.
        w.lastMachine = w.clock.machineSeconds();
        w.status = baseStatus(w);
        w.upgrade = {{"state", "none"}};
        w.backups = json::array();
        // build runs last, after the base status, an idle upgrade and an empty backup list are in
        // place.
        s.build(w);
        return true;
    }
    // An unknown name reaches here with the world untouched.
    return false;
}

}  // namespace velbrin::sim::agent
