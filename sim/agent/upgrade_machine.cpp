// A macOS upgrade pushed by the platform: requested, downloading with bytes
// and speed, downloaded, ready with a restart deadline, installing, done.
#include <algorithm>
#include <cmath>

#include "sim/agent/machines.h"
#include "sim/core/json_body.h"

namespace velbrin::sim::agent {

namespace {

// Fraction of the total at which a configured upgradeFailure stops the download; with
// 12,300,000,000 bytes it fails at 4,920,000,000.
constexpr double kFailAt = 0.4;

// Moves a download on; true when it ended within `dt`.
bool download(AgentWorld& w, json& up, double& dt) {
    std::int64_t total = int64Of(up, "total", 0);
    if (total <= 0) total = static_cast<std::int64_t>(w.knobNumber("upgradeBytes"));
    std::int64_t done = std::clamp<std::int64_t>(int64Of(up, "downloaded", 0), 0, total);
    double rate = std::max(1.0, w.knobNumber("upgradeRate"));
    std::string failure = w.knobText("upgradeFailure");
    double stopAt = failure.empty() ? 1.0 : kFailAt;
    auto stopBytes = static_cast<std::int64_t>(std::ceil(stopAt * static_cast<double>(total)));
    // Machine seconds until stopBytes at the current rate; at 85,000,000 a second, the failing
    // case above needs about 57.9 seconds from zero.
    double left = static_cast<double>(std::max<std::int64_t>(0, stopBytes - done)) / rate;
    up["total"] = total;
    if (dt < left) {
        done += static_cast<std::int64_t>(std::llround(dt * rate));
        dt = 0;
        up["downloaded"] = done;
        // percent is written as a fraction of total, matching the 1.0 written at completion.
        up["percent"] = static_cast<double>(done) / static_cast<double>(total);
        up["speed"] = rate;
        return false;
    }
    dt -= left;
    up.erase("speed");
    if (!failure.empty()) {
        up["state"] = "failed";
        up["failure"] = failure;
        return true;
    }
    up["downloaded"] = total;
    up["percent"] = 1.0;
    up["state"] = "downloaded";
    return true;
}

}  // namespace

// Walks the upgrade document through its states in a loop, and each branch passes its leftover dt
// to the next, so one long step can go from requested to done. States outside the walk, such as
// failed or done, reset the timer and stop.
void stepUpgrade(AgentWorld& w, double dt) {
    json& up = w.upgrade;
    if (!up.is_object()) return;
    while (dt > 0) {
        std::string state = str(up, "state");
        if (state == "requested") {
            if (!spend(w.upgradeTimer, state, w.knobNumber("upgradeRequestSeconds"), dt)) return;
            up["state"] = "downloading";
            up["downloaded"] = 0;
            up["percent"] = 0.0;
            up.erase("failure");
        } else if (state == "downloading") {
            // Download progress lives in downloaded and total, so the phase timer is not used
            // here.
            w.upgradeTimer.reset();
            if (!download(w, up, dt)) return;
        } else if (state == "downloaded") {
            if (!spend(w.upgradeTimer, state, w.knobNumber("upgradeDownloadedSeconds"), dt)) return;
            double window = w.knobNumber("upgradeReadySeconds");
            up["state"] = "ready";
            // The deadline is dated from the moment ready was reached within this step, not from
            // now, and the window is converted to wall seconds.
            up["deadline"] = iso(plusSeconds(w.eventTime(dt), w.clock.wallSpan(window)));
        } else if (state == "ready") {
            // The deadline decides, so a patched deadline is obeyed too.
            if (auto deadline = dateOf(up, "deadline")) {
                double wait = w.machineUntil(*deadline, dt);
                if (wait > dt) return;
                // A deadline that has already passed gives a negative wait, which takes nothing
                // from dt.
                dt -= std::max(0.0, wait);
            } else if (!spend(w.upgradeTimer, state, w.knobNumber("upgradeReadySeconds"), dt)) {
                return;
            }
            up["state"] = "installing";
            for (const char* k : {"speed", "percent", "downloaded", "total"}) up.erase(k);
        } else if (state == "installing") {
            if (!spend(w.upgradeTimer, state, w.knobNumber("upgradeInstallSeconds"), dt)) return;
            up["state"] = "done";
            up.erase("deadline");
        } else {
            w.upgradeTimer.reset();
            return;
        }
    }
}

}  // namespace velbrin::sim::agent
