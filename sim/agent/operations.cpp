/*
 * Implements the agent's HTTP operations as plain functions over AgentWorld and lists them in one
 * static table that operations() returns. Each handler checks the body, then reads or patches the
 * status, upgrade or backups documents and answers at once, leaving states such as installing,
 * checking, deleting or requested in place. Malformed bodies get a 400, while refusals meant for
 * the tenant come as 200 with ok false and an error text. Several handlers consult knobs first so
 * tests can force failures, fixed codes or delays.
 */
#include "sim/agent/operations.h"

#include <cstdio>
#include <set>

#include "sim/agent/machines.h"

namespace velbrin::sim::agent {

namespace {

// While the upgrade document is in any of these states, beginUpgrade answers ok and leaves it
// untouched.
const std::set<std::string> kUpgradeActive = {"requested", "downloading", "downloaded", "ready", "installing"};

// Both ok and refused answer HTTP 200, so the caller must read ok from the body; only badRequest,
// used for bodies of the wrong shape, answers 400.
OpAnswer ok() {
    return {200, {{"ok", true}}};
}
OpAnswer refused(const std::string& error) {
    return {200, {{"ok", false}, {"error", error}}};
}
OpAnswer badRequest(const std::string& error) {
    return {400, {{"ok", false}, {"error", error}}};
}

// The program sends every documented key as text; anything else is its fault.
bool textField(const json& body, const char* key, bool required, std::string& out) {
    // A missing key passes only when optional, and out then keeps the caller's value; a present
    // non-string fails even for optional keys, e.g. {"password": 123} makes openMigration answer
    // 400.
    auto it = body.find(key);
    if (it == body.end()) return !required;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

// Null unless status holds a localMount object whose state is "mounted"; every disk operation
// except disableBackup starts from this.
json* mountedDisk(AgentWorld& w) {
    json* lm = objectAt(w.status, {"localMount"});
    return lm && str(*lm, "state") == "mounted" ? lm : nullptr;
}

// Inserts a backup key when missing and replaces a non-object with a disabled backup, so callers
// can write into it; this changes the document even when the caller then refuses.
json& backupOf(json& lm) {
    json& bk = lm["backup"];
    if (!bk.is_object()) bk = {{"enabled", false}};
    return bk;
}

OpAnswer status(AgentWorld& w, const json&) {
    return {200, w.status};
}

// lastOk moves only while the platform reports ok, so a refresh while offline keeps the old time;
// netTestedAt is stamped either way.
OpAnswer refresh(AgentWorld& w, const json&) {
    if (json* platform = objectAt(w.status, {"platform"}); platform && flag(*platform, "ok"))
        (*platform)["lastOk"] = w.nowIso();
    w.status["netTestedAt"] = w.nowIso();
    return ok();
}

OpAnswer installUu(AgentWorld& w, const json&) {
    json& uu = w.status["uu"];
    if (!uu.is_object()) uu = json::object();
    // Answering ok without resetting keeps a download already under way at its progress.
    std::string state = str(uu, "state");
    if (state == "installing" || state == "installed") return ok();
    // A fresh install starts at 0 bytes of the total taken from the uuBytes knob.
    uu = {{"state", "installing"},
          {"step", "download"},
          {"done", 0},
          {"total", static_cast<std::int64_t>(w.knobNumber("uuBytes"))}};
    return ok();
}

OpAnswer verifyCode(AgentWorld& w, const json& body) {
    std::string appleId;
    // Checks run in this order: body shape, then the verifyUnavailable knob, then a rental must
    // exist.
    if (!textField(body, "macAppleId", true, appleId)) return badRequest("macAppleId 要是文本");
    if (flag(w.knobs, "verifyUnavailable")) return refused("平台暂时连不上，稍后再试。");
    if (!objectAt(w.status, {"rental"})) return refused("这台 Mac 现在没有出租。");
    // Two random values printed as eight hex digits each make a 16-character token; the 17th byte
    // holds the terminating NUL.
    char token[17];
    std::snprintf(token, sizeof(token), "%08x%08x", w.nextRandom(), w.nextRandom());
    // verifyPage and verifyAction accept only tokens stored here; loading a scenario clears them
    // all.
    w.verifyTokens.insert(token);
    return {200, {{"ok", true}, {"url", w.base + "/verify/" + token}}};
}

OpAnswer listBackups(AgentWorld& w, const json&) {
    // Without a mounted disk the list is empty whatever w.backups holds.
    if (!mountedDisk(w)) return {200, {{"items", json::array()}}};
    return {200, {{"items", w.backups}}};
}

OpAnswer enableBackup(AgentWorld& w, const json&) {
    json* lm = mountedDisk(w);
    if (!lm) return refused("盘没挂上，先在你电脑上的 velbrin local 里挂盘。");
    json& bk = backupOf(*lm);
    json& local = bk["local"];
    if (!local.is_object()) local = {{"ready", true}};  // the agent has just looked at the disk
    // A disk that is not ready answers with its own code, or local_share when it has none; the
    // disk-not-ready scenario yields local_format.
    if (!flag(local, "ready")) {
        std::string code = str(local, "code");
        return {200, {{"ok", false}, {"code", code.empty() ? "local_share" : code}, {"error", "盘还没初始化。"}}};
    }
    // The enableFailure knob is consulted only once the disk is ready.
    if (auto failure = w.knobText("enableFailure"); !failure.empty()) return refused(failure);
    bk["enabled"] = true;
    std::string state = str(bk, "state");
    // A backup already running or checking keeps its state; any other goes to checking with the
    // old error cleared.
    if (state != "running" && state != "checking") bk["state"] = "checking";
    bk.erase("error");
    bk.erase("errorCode");
    return ok();
}

OpAnswer backupNow(AgentWorld& w, const json&) {
    json* lm = mountedDisk(w);
    if (!lm) return refused("盘没挂上，备份不了。");
    json& bk = backupOf(*lm);
    if (!flag(bk, "enabled")) return refused("换机备份还没开启。");
    std::string state = str(bk, "state");
    // A second request during a run or check is a no-op; held is refused, and every other state
    // starts a check.
    if (state == "running" || state == "checking") return ok();
    if (state == "held") return refused("另一台 Mac 正在用这块盘迁移，迁移完自动继续。");
    bk["state"] = "checking";
    bk.erase("error");
    bk.erase("errorCode");
    return ok();
}

OpAnswer disableBackup(AgentWorld& w, const json&) {
    // Needs no mounted disk and answers ok even when there is nothing to turn off; progress fields
    // go with the state.
    if (json* bk = objectAt(w.status, {"localMount", "backup"})) {
        (*bk)["enabled"] = false;
        for (const char* k : {"state", "progress", "sent", "speed", "error", "errorCode"}) bk->erase(k);
    }
    return ok();
}

OpAnswer deleteBackup(AgentWorld& w, const json& body) {
    std::string serial;
    if (!textField(body, "serial", true, serial)) return badRequest("serial 要是文本");
    json* lm = mountedDisk(w);
    if (!lm) return refused("抹不掉：盘没挂上。");
    json& bk = backupOf(*lm);
    // One deletion at a time: an existing deleting object blocks a new one.
    if (bk.contains("deleting") && bk["deleting"].is_object()) return refused("正在抹除另一份备份，等它做完再试。");
    const json* item = nullptr;
    // If several entries share the serial, the last one is used.
    for (const auto& i : w.backups)
        if (str(i, "serial") == serial) item = &i;
    if (!item) return refused("盘上没有这份备份。");
    if (flag(*item, "current")) return refused("这台 Mac 自己的备份不能在这里抹除。");
    bk.erase("deleteError");
    // Deletion starts as progress 0 of 100 under backup.deleting.
    bk["deleting"] = {{"serial", serial}, {"done", 0}, {"total", 100}};
    return ok();
}

OpAnswer openMigration(AgentWorld& w, const json& body) {
    std::string password;
    if (!textField(body, "password", false, password)) return badRequest("password 要是文本");
    json* lm = mountedDisk(w);
    if (!lm) return refused("盘没挂上。");
    bool found = false;
    // Needs at least one verified backup of another Mac; the current entry never counts.
    for (const auto& i : w.backups) found = found || (flag(i, "verified") && !flag(i, "current"));
    if (!found) return refused("盘上没有可以迁移的备份。");
    // The password is only required to be non-empty when needPassword is set; its value is not
    // checked.
    if (flag(backupOf(*lm), "needPassword") && password.empty()) return refused("这份备份加了密，要先输入密码。");
    if (auto failure = w.knobText("migrationFailure"); !failure.empty()) return refused(failure);
    (*lm)["migration"] = {{"state", "running"}};
    return ok();
}

OpAnswer sendDiagnostics(AgentWorld& w, const json& body) {
    std::string note;
    if (!textField(body, "note", true, note)) return badRequest("note 要是文本");
    OpAnswer a;
    // The delay applies to failures as well as successes.
    a.delaySeconds = w.knobNumber("diagDelaySeconds");
    if (auto failure = w.knobText("diagFailure"); !failure.empty()) {
        a.body = {{"ok", false}, {"error", failure}};
        return a;
    }
    // A diagCode knob fixes the code for tests; otherwise four random characters follow D-.
    std::string code = w.knobText("diagCode");
    if (code.empty()) {
        // No 0/O or 1/I: the tenant reads the code out to support.
        static constexpr char kAlphabet[] = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
        code = "D-";
        for (int i = 0; i < 4; ++i) code += kAlphabet[w.nextRandom() % (sizeof(kAlphabet) - 1)];
    }
    a.body = {{"ok", true}, {"code", code}};
    return a;
}

OpAnswer upgradeState(AgentWorld& w, const json&) {
    return {200, w.upgrade};
}

OpAnswer beginUpgrade(AgentWorld& w, const json& body) {
    std::string target;
    // An empty target is malformed as well.
    if (!textField(body, "target", true, target) || target.empty()) return badRequest("target 要是版本号文本");
    if (kUpgradeActive.count(str(w.upgrade, "state"))) return ok();  // one upgrade at a time
    // A new request replaces the whole document, dropping fields left by an earlier upgrade.
    w.upgrade = {{"state", "requested"}, {"target", target}};
    return ok();
}

}  // namespace

const std::vector<Operation>& operations() {
    // Built once on first call; GET and POST os/upgrade share a path, so an entry is told apart by
    // method and path together.
    static const std::vector<Operation> ops = {
        {"GET", "status", status},
        {"POST", "refresh", refresh},
        {"POST", "uu/install", installUu},
        {"POST", "verify-code", verifyCode},
        {"POST", "local-mount/backup/list", listBackups},
        {"POST", "local-mount/backup/enable", enableBackup},
        {"POST", "local-mount/backup/now", backupNow},
        {"POST", "local-mount/backup/disable", disableBackup},
        {"POST", "local-mount/backup/delete", deleteBackup},
        {"POST", "local-mount/migration/open", openMigration},
        {"POST", "diag/send", sendDiagnostics},
        {"GET", "os/upgrade", upgradeState},
        {"POST", "os/upgrade", beginUpgrade},
    };
    return ops;
}

}  // namespace velbrin::sim::agent
