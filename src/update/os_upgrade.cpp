#include "update/os_upgrade.h"

#include <utility>

#include "async/sleep.h"
#include "sys/iso8601.h"
#include "sys/json_read.h"
#include "sys/machine_facts.h"
#include "tenant/local_agent.h"

namespace velbrin::update {

namespace {

constexpr double kPollTimeout = 20;
constexpr double kBeginTimeout = 30;

std::optional<double> numberIf(const nlohmann::json& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

}  // namespace

OSUpgradeReport OSUpgradeReport::fromJson(const nlohmann::json& o) {
    namespace json = sys::json;
    OSUpgradeReport r;
    if (!o.is_object()) return r;
    r.state = json::stringIf(o, "state").value_or("none");
    r.target = json::stringIf(o, "target");
    r.percent = numberIf(o, "percent");
    r.downloaded = json::intIf(o, "downloaded");
    r.total = json::intIf(o, "total");
    r.speed = numberIf(o, "speed");
    r.failure = json::stringIf(o, "failure");
    if (auto text = json::stringIf(o, "deadline")) {
        r.deadline = sys::parseInternetDateTime(*text, true);
        if (!r.deadline) r.deadline = sys::parseInternetDateTime(*text, false);
    }
    return r;
}

OSUpgrade::OSUpgrade(Env& env, std::string here) : env_(env), here_(std::move(here)) {}

OSUpgrade& OSUpgrade::shared() {
    // Never destroyed: its watch loop runs until the process ends.
    static auto* upgrade = new OSUpgrade(Env::process(), systemVersion(Env::process()));
    return *upgrade;
}

std::string OSUpgrade::systemVersion(Env& env) {
    if (sys::isMacLikeHost(env.config.hostRoot)) return sys::macOsVersion(*env.tools);
    // A Linux release is named as its os-release writes it ("12", "22.04"),
    // the same text the machine probe reports.
    return sys::linuxOsVersion(env.config.hostRoot);
}

void OSUpgrade::apply(const OSUpgradeReport& report) {
    // One comparison of the whole record: a poll that brings nothing new
    // wakes no observer, and a poll that changes several fields wakes them once.
    if (report_ == report) return;
    report_ = report;
    changed();
}

async::Task<void> OSUpgrade::refresh() {
    std::optional<nlohmann::json> answer = co_await tenant::LocalAgent::get(env_, "os/upgrade", kPollTimeout);
    if (!answer) co_return;
    apply(OSUpgradeReport::fromJson(*answer));
    syncToast();
}

void OSUpgrade::startWatching() {
    if (watching_) return;
    watching_ = true;
    watch_ = async::spawn(watchLoop());
}

// While an upgrade is ready the toast re-checks itself every second (its
// countdown and whether the backup window covers it), and the agent is asked
// about every 5 seconds; otherwise the agent is asked every 5 seconds during
// an upgrade and every minute when none runs.
async::Task<void> OSUpgrade::watchLoop() {
    for (;;) {
        co_await refresh();
        if (report_.state == "ready") {
            for (int i = 0; i < 5; ++i) {
                co_await async::sleep(1);
                syncToast();
            }
            continue;
        }
        co_await async::sleep(active() ? 5 : 60);
    }
}

void OSUpgrade::begin(std::string target) {
    setBusy(true);
    std::erase_if(begins_, [](const async::ScopedTask& t) { return t.done(); });
    begins_.emplace_back(async::spawn(beginTask(std::move(target))));
}

async::Task<void> OSUpgrade::beginTask(std::string target) {
    nlohmann::json body = {{"target", target}};
    // The answer tells nothing; the poll right after shows what the agent did.
    (void)co_await tenant::LocalAgent::post(env_, "os/upgrade", std::move(body), kBeginTimeout);
    co_await refresh();
    setBusy(false);
    startWatching();
}

void OSUpgrade::syncToast() const {
    if (toastSync_) toastSync_();
}

}  // namespace velbrin::update
