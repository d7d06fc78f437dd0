// The UU Remote installation, the disk mount and a migration: small machines
// that walk a few phases on timers.
#include <algorithm>
#include <cmath>

#include "sim/agent/machines.h"

namespace velbrin::sim::agent {

// Spends part of dt on a phase needing need seconds and reports whether the phase finished. With
// need 3, 1 already spent and dt 5, it uses 2, leaves dt at 3 for the caller's next phase and
// returns true. If a lowered need is already met, it uses nothing and returns true at once.
bool spend(PhaseTimer& timer, const std::string& phase, double need, double& dt) {
    double& spent = timer.in(phase);
    double use = std::min(dt, std::max(0.0, need - spent));
    spent += use;
    dt -= use;
    if (spent < need) return false;
    timer.reset();  // the next visit to this phase starts from the beginning
    return true;
}

// Runs only while uu.state is installing; any other state resets the timer, so a later install
// starts verify from zero.
void stepUu(AgentWorld& w, double dt) {
    json* uu = objectAt(w.status, {"uu"});
    if (!uu || str(*uu, "state") != "installing") {
        w.uuTimer.reset();
        return;
    }
    while (dt > 0) {
        std::string step = str(*uu, "step");
        if (step == "verify") {
            if (!spend(w.uuTimer, step, w.knobNumber("uuVerifySeconds"), dt)) return;
            (*uu)["step"] = "install";
        } else if (step == "install") {
            if (!spend(w.uuTimer, step, w.knobNumber("uuInstallSeconds"), dt)) return;
            std::string failure = w.knobText("uuFailure");
            for (const char* k : {"step", "done", "total", "error"}) uu->erase(k);
            (*uu)["state"] = failure.empty() ? "installed" : "failed";
            if (!failure.empty()) (*uu)["error"] = failure;
            return;
        } else {
            // Every step other than verify and install, including no step at all, downloads.
            // Progress lives in done and total rather than in the timer. With total 80,000,000,
            // rate 8,000,000 and dt 12, the 10 seconds left finish the download, step becomes
            // verify, and the remaining 2 seconds go to verifying.
            w.uuTimer.reset();
            std::int64_t total = int64Of(*uu, "total", 0);
            if (total <= 0) total = static_cast<std::int64_t>(w.knobNumber("uuBytes"));
            std::int64_t done = std::clamp<std::int64_t>(int64Of(*uu, "done", 0), 0, total);
            double rate = std::max(1.0, w.knobNumber("uuRate"));
            double left = static_cast<double>(total - done) / rate;
            if (dt >= left) {
                dt -= left;
                done = total;
            } else {
                done += static_cast<std::int64_t>(std::llround(dt * rate));
                dt = 0;
            }
            (*uu)["step"] = done >= total ? "verify" : "download";
            (*uu)["done"] = std::min(done, total);
            (*uu)["total"] = total;
        }
    }
}

void stepMount(AgentWorld& w, double dt) {
    json* lm = objectAt(w.status, {"localMount"});
    // Waits mountSeconds in connecting; after that, any outcome other than unreachable mounts. A
    // reason, path or latency already in the document is kept.
    if (!lm || str(*lm, "state") != "connecting") {
        w.mountTimer.reset();
        return;
    }
    if (!spend(w.mountTimer, "connecting", w.knobNumber("mountSeconds"), dt)) return;
    if (w.knobText("mountOutcome") == "unreachable") {
        (*lm)["state"] = "unreachable";
        if (str(*lm, "reason").empty()) (*lm)["reason"] = w.knobText("mountReason");
        lm->erase("latencyMs");
        return;
    }
    (*lm)["state"] = "mounted";
    lm->erase("reason");
    if (str(*lm, "path").empty()) (*lm)["path"] = w.knobText("mountPath");
    if (!lm->contains("latencyMs")) (*lm)["latencyMs"] = static_cast<int>(w.knobNumber("mountLatencyMs"));
}

void stepMigration(AgentWorld& w, double dt) {
    json* mig = objectAt(w.status, {"localMount", "migration"});
    // Only a running migration advances, and once migrationSeconds have passed it becomes done.
    if (!mig || str(*mig, "state") != "running") {
        w.migrationTimer.reset();
        return;
    }
    if (!spend(w.migrationTimer, "running", w.knobNumber("migrationSeconds"), dt)) return;
    (*mig)["state"] = "done";
}

}  // namespace velbrin::sim::agent
