// The migration backup on the tenant's disk: checking, running with progress,
// the daily repeat, and the erasing of a backup. Nothing moves while the disk
// is away, as a real backup pauses then.
#include <algorithm>
#include <cmath>

#include "sim/agent/machines.h"
#include "sim/core/json_body.h"

namespace velbrin::sim::agent {

namespace {

// Seconds in a day, the gap between a successful run and the next one.
constexpr double kDay = 86400;
// Fraction of the run's bytes after which a configured backupFailure stops it.
constexpr double kFailAt = 0.3;

// Updates this Mac's entry if the list has one: size becomes the larger of old and new, so a
// smaller later run never shrinks it. Otherwise a fixed entry is appended.
void recordThisMacBackup(AgentWorld& w, std::int64_t bytes, WallTime at) {
    for (auto& item : w.backups) {
        if (str(item, "serial") == w.thisSerial) {
            item["latest"] = iso(at);
            item["sizeBytes"] = std::max(int64Of(item, "sizeBytes", 0), bytes);
            item["verified"] = true;
            item["current"] = true;
            return;
        }
    }
    w.backups.push_back({{"serial", w.thisSerial},
                         {"computerName", "velbrin Mac mini 东京 07"},
                         {"model", "Mac mini"},
                         {"latest", iso(at)},
                         {"sizeBytes", bytes},
                         {"osVersion", "15.3.1"},
                         {"verified", true},
                         {"current", true}});
}

// The seconds spent deleting accumulate in deleteTimer per serial. With a deleteFailure text set,
// the delete stops halfway and leaves deleteError; otherwise at the end every backup with that
// serial is removed. Example: total 100, deleteSeconds 10, spent 3 gives done 30.
void stepDeleting(AgentWorld& w, json& bk, double dt) {
    auto it = bk.find("deleting");
    if (it == bk.end() || !it->is_object()) {
        w.deleteTimer.reset();
        return;
    }
    json& del = *it;
    std::string serial = str(del, "serial");
    std::int64_t total = std::max<std::int64_t>(1, int64Of(del, "total", 100));
    double& spent = w.deleteTimer.in(serial);
    spent += dt;
    // The 0.001 floor keeps a zero or negative deleteSeconds from dividing by zero; it then
    // finishes on the next step.
    double fraction = std::min(1.0, spent / std::max(0.001, w.knobNumber("deleteSeconds")));
    std::string failure = w.knobText("deleteFailure");
    if (!failure.empty() && fraction >= 0.5) {
        w.deleteTimer.reset();
        bk.erase("deleting");
        bk["deleteError"] = {{"serial", serial}, {"error", failure}};
        return;
    }
    if (fraction < 1) {
        del["done"] = static_cast<std::int64_t>(std::floor(fraction * static_cast<double>(total)));
        del["total"] = total;
        return;
    }
    w.deleteTimer.reset();
    bk.erase("deleting");
    auto& items = w.backups;
    items.erase(std::remove_if(items.begin(), items.end(), [&](const json& i) { return str(i, "serial") == serial; }),
                items.end());
}

// A first run (no lastSuccess) copies firstBackupBytes, later runs laterBackupBytes; a rate below
// 1 byte per second is raised to 1. Errors from the last run are cleared.
void startRun(AgentWorld& w, json& bk) {
    bool first = !dateOf(bk, "lastSuccess");
    auto total = static_cast<std::int64_t>(w.knobNumber(first ? "firstBackupBytes" : "laterBackupBytes"));
    double rate = std::max(1.0, w.knobNumber("backupRate"));
    bk["state"] = "running";
    bk["progress"] = {{"phase", "copying"},
                      {"percent", 0.0},
                      {"bytes", 0},
                      {"totalBytes", total},
                      {"timeRemaining", static_cast<double>(total) / rate}};
    bk["sent"] = 0;
    bk["speed"] = rate;
    bk.erase("error");
    bk.erase("errorCode");
}

// Moves a running backup on; true when it ended within `dt`.
bool run(AgentWorld& w, json& bk, double& dt) {
    json& progress = bk["progress"];
    if (!progress.is_object()) progress = json::object();
    std::int64_t total = std::max<std::int64_t>(1, int64Of(progress, "totalBytes", 1));
    std::int64_t bytes = std::clamp<std::int64_t>(int64Of(progress, "bytes", 0), 0, total);
    double rate = std::max(1.0, w.knobNumber("backupRate"));
    json failure = w.knob("backupFailure");
    // Example: total 1000, rate 100, a failure set: stopBytes is 300, so from 0 bytes a dt of 2
    // leaves 200 bytes, while a dt of 5 ends the run as failed with 2 seconds of dt left.
    double stopAt = failure.is_object() || failure.is_string() ? kFailAt : 1.0;
    auto stopBytes = static_cast<std::int64_t>(std::ceil(stopAt * static_cast<double>(total)));
    double left = static_cast<double>(std::max<std::int64_t>(0, stopBytes - bytes)) / rate;
    // If the end is not reached, all of dt is spent; otherwise dt keeps the rest for the caller's
    // loop.
    if (dt < left) {
        bytes += static_cast<std::int64_t>(std::llround(dt * rate));
        dt = 0;
        progress["bytes"] = bytes;
        progress["percent"] = static_cast<double>(bytes) / static_cast<double>(total);
        progress["timeRemaining"] = static_cast<double>(total - bytes) / rate;
        bk["sent"] = bytes;
        bk["speed"] = rate;
        return false;
    }
    dt -= left;
    WallTime at = w.eventTime(dt);
    for (const char* k : {"progress", "sent", "speed"}) bk.erase(k);
    if (stopAt < 1.0) {
        bk["state"] = "failed";
        // The failure knob is either the error text itself or an object with "error" and an
        // optional "errorCode".
        bk["error"] = failure.is_string() ? failure.get<std::string>() : str(failure, "error");
        if (auto code = str(failure, "errorCode"); !code.empty()) bk["errorCode"] = code;
        return true;
    }
    bk["state"] = "idle";
    bk["lastSuccess"] = iso(at);
    recordThisMacBackup(w, total, at);
    return true;
}

}  // namespace

// Nothing moves unless the disk is mounted; a pending delete is stepped even while backups are
// disabled.
void stepBackup(AgentWorld& w, double dt) {
    json* lm = objectAt(w.status, {"localMount"});
    json* bk = objectAt(w.status, {"localMount", "backup"});
    if (!lm || !bk || str(*lm, "state") != "mounted") return;
    stepDeleting(w, *bk, dt);
    if (!flag(*bk, "enabled")) {
        w.backupTimer.reset();
        return;
    }
    // One dt can carry the backup through several states, from checking into running and on to
    // idle.
    while (dt > 0) {
        std::string state = str(*bk, "state");
        if (state == "checking") {
            // spend returns false while backupCheckSeconds is not yet used up; the timer keeps the
            // part already spent.
            if (!spend(w.backupTimer, state, w.knobNumber("backupCheckSeconds"), dt)) return;
            startRun(w, *bk);
        } else if (state == "running") {
            // Progress while running lives in the JSON, so the state timer is cleared.
            w.backupTimer.reset();
            if (!run(w, *bk, dt)) return;
        } else if (state == "failed" || state == "held") {
            w.backupTimer.reset();
            return;  // waits for a control patch or a new "backup now"
        } else {
            w.backupTimer.reset();
            // Daily: the next run starts a day after the last success.
            auto last = dateOf(*bk, "lastSuccess");
            if (!last) return;  // the first run starts only when asked
            double wait = w.machineUntil(plusSeconds(*last, kDay), dt);
            // The next daily run lies beyond this step, so the backup stays idle.
            if (wait > dt) return;
            dt -= std::max(0.0, wait);
            (*bk)["state"] = "checking";
        }
    }
}

}  // namespace velbrin::sim::agent
