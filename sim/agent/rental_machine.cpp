// The rental follows its dates: a lease runs out (or renews), a grace period
// follows, and at its end the Mac is wiped and free again. A lease that ran
// out while the platform is unreachable schedules a lock. Violations may be
// recorded over time.
#include <algorithm>
#include <array>

#include "sim/agent/machines.h"
#include "sim/core/json_body.h"

namespace velbrin::sim::agent {

namespace {

constexpr double kDay = 86400;
constexpr double kLockLead = 30 * 60;
constexpr std::size_t kKeptViolations = 50;

double periodOf(const std::string& kind) {
    return kind == "week" ? 7 * kDay : 30 * kDay;
}

const std::array<json, 5>& samples() {
    static const std::array<json, 5> s = {
        json{{"kind", "lan_tampered"}, {"tier", "light"}},
        json{{"kind", "cap_removed"}, {"tier", "light"}},
        json{{"kind", "findmy"}, {"tier", "notice"}, {"note", "打开了「查找我的 Mac」"}},
        json{{"kind", "net_disabled"}, {"tier", "light"}},
        json{{"kind", "tenant_offline"}, {"tier", "light"}, {"note", "在系统里关机，Mac 离线"}},
    };
    return s;
}

void wipe(AgentWorld& w) {
    w.status.erase("rental");
    w.status.erase("lock");
    w.status.erase("localMount");
    w.status["uu"] = {{"state", "none"}};
}

void scheduleLock(AgentWorld& w, const json& rental) {
    json* platform = objectAt(w.status, {"platform"});
    bool online = platform && flag(*platform, "ok");
    json* lock = objectAt(w.status, {"lock"});
    if (online) {
        if (lock && !flag(*lock, "locked")) w.status.erase("lock");
        return;
    }
    if (lock) return;
    WallTime lockAt = plusSeconds(w.clock.now(), kLockLead);
    if (auto until = dateOf(rental, "protectedUntil")) lockAt = std::min(lockAt, *until);
    w.status["lock"] = {{"locked", false}, {"reason", "lease_ended"}, {"lockAt", iso(lockAt)}};
}

// Only a lease that is running collects violations, so a long jump stops at its end.
void violationsOverTime(AgentWorld& w, double dt, std::optional<WallTime> ends) {
    double every = w.knobNumber("violationEverySeconds");
    if (every <= 0) {
        w.violationTimer = 0;
        return;
    }
    w.violationTimer += dt;
    while (w.violationTimer >= every) {
        w.violationTimer -= every;
        if (ends && w.eventTime(w.violationTimer) > *ends) continue;
        addViolation(w, samples()[static_cast<std::size_t>(w.violationSeq) % samples().size()], w.violationTimer);
    }
}

}  // namespace

void addViolation(AgentWorld& w, json violation, double left) {
    json* rental = objectAt(w.status, {"rental"});
    if (!rental) return;
    ++w.violationSeq;
    // Identifiers stay unique across runs: the program remembers the ones it
    // has announced, and a fresh demo should announce its own again.
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(w.clock.now().time_since_epoch()).count();
    if (!violation.contains("id"))
        violation["id"] = "v-" + std::to_string(stamp) + "-" + std::to_string(w.violationSeq);
    if (!violation.contains("at")) violation["at"] = iso(w.eventTime(left));
    json& list = (*rental)["violations"];
    if (!list.is_array()) list = json::array();
    list.push_back(std::move(violation));
    // The document stays small however long a demo runs; the program only
    // announces violations of the last hour anyway.
    if (list.size() > kKeptViolations) list.erase(list.begin());
}

void stepRental(AgentWorld& w, double dt) {
    json* rental = objectAt(w.status, {"rental"});
    WallTime now = w.clock.now();
    if (rental) {
        if (str(*rental, "status") == "active") {
            auto ends = dateOf(*rental, "endsAt");
            if (ends && *ends <= now && flag(*rental, "renewed")) {
                // A renewal carries the lease one period on; the tenant renews again next time.
                ends = plusSeconds(*ends, periodOf(str(*rental, "kind")));
                (*rental)["endsAt"] = iso(*ends);
                (*rental)["renewed"] = false;
            }
            violationsOverTime(w, dt, ends);
            if (ends && *ends <= now) {
                (*rental)["status"] = "ended";
                (*rental)["protectedUntil"] = iso(plusSeconds(*ends, w.knobNumber("graceSeconds")));
            }
        }
        if (str(*rental, "status") != "active") {
            if (auto until = dateOf(*rental, "protectedUntil"); until && *until <= now) {
                wipe(w);
                return;
            }
            if (dateOf(*rental, "protectedUntil")) scheduleLock(w, *rental);
        }
    }
    if (json* lock = objectAt(w.status, {"lock"})) {
        if (auto at = dateOf(*lock, "lockAt"); at && *at <= now) (*lock)["locked"] = true;
    }
}

}  // namespace velbrin::sim::agent
