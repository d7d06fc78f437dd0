#include "tenant/tenant_model.h"

#include <chrono>

#include "async/executor.h"
#include "sys/iso8601.h"
#include "sys/json_read.h"
#include "sys/workspace.h"
#include "tenant/local_agent.h"
#include "tenant/violations.h"

namespace velbrin::tenant {

namespace {

// How long an install request keeps the UU row "starting" while the agent
// still reports nothing, and how often the backup list may be asked for.
constexpr auto kUUStartingFor = std::chrono::seconds(60);
constexpr auto kBackupListEvery = std::chrono::seconds(60);
constexpr double kBackupListTimeoutSeconds = 600;
constexpr double kCommandTimeoutSeconds = 30;

const char* const kVerifyUnavailable = "没有连上平台，请稍后再试。";

// Items of the answer when it is an array of objects; anything else is no list.
std::optional<std::vector<BackupItem>> verifiedItems(const nlohmann::json& answer) {
    auto it = answer.find("items");
    if (it == answer.end() || !it->is_array()) return std::nullopt;
    for (const auto& element : *it) {
        if (!element.is_object()) return std::nullopt;
    }
    std::vector<BackupItem> items;
    for (const auto& element : *it) {
        auto item = BackupItem::read(element);
        if (item && item->verified) items.push_back(std::move(*item));
    }
    return items;
}

}  // namespace

TenantModel::TenantModel(Env& env) : env_(env), reminders_(*env.notifier), backupsAt_(sys::distantPast()) {
    trackReads();
}

TenantModel& TenantModel::shared() {
    // Never destroyed: tasks and views may still refer to it while the process ends.
    static auto* model = new TenantModel(Env::process());
    return *model;
}

async::Task<void> TenantModel::refresh() {
    std::optional<AgentStatus> fetched = co_await LocalAgent::status(env_);
    set(status_, std::move(fetched));
    set(loaded_, true);
    if (Resources sample = Resources::read(env_, cpuPrevious_); !sample.readsAs(res_)) set(res_, sample);
    set(appleSignedIn_, macHasAppleAccount(env_));
    set(uuRunning_, env_.workspace != nullptr && env_.workspace->isApplicationRunning(std::string(uuBundleId)));

    if (uuStarting_) {
        const bool agentMoved = !status_ || status_->uu.state != "none";
        if (agentMoved || async::now() - *uuStarting_ > kUUStartingFor) set(uuStarting_, std::nullopt);
    }

    const AgentStatus::Rental* rental = status_ && status_->rental ? &*status_->rental : nullptr;
    if (rental && rental->endsAt && rental->status == "active") {
        reminders_.schedule(*rental->endsAt);
    } else {
        reminders_.clear();
    }
    if (rental && rental->violations) ViolationAlerts::notify(env_, *rental->violations);

    co_await loadBackups(false);
}

async::Task<void> TenantModel::loadBackups(bool force) {
    const bool mounted = status_ && status_->localMount && status_->localMount->state == "mounted";
    if (!mounted) {
        set(backups_, std::vector<BackupItem>{});
        co_return;
    }
    const auto now = async::now();
    if (!force && now - backupsAt_ <= kBackupListEvery) co_return;
    // Stamped before asking, so a cycle that interleaves with this one does not ask again.
    set(backupsAt_, now);
    auto answer =
        co_await LocalAgent::post(env_, "local-mount/backup/list", nlohmann::json::object(), kBackupListTimeoutSeconds);
    if (!answer) co_return;
    if (auto items = verifiedItems(*answer)) set(backups_, std::move(*items));
}

async::Task<void> TenantModel::startVerify() {
    set(verify_, VerifyUI::starting());
    const std::string appleId = macAppleId(env_).value_or("");
    auto answer =
        co_await LocalAgent::post(env_, "verify-code", nlohmann::json{{"macAppleId", appleId}}, kCommandTimeoutSeconds);
    const auto url = answer ? sys::json::stringIf(*answer, "url") : std::nullopt;
    // Only a web page is opened: the address comes from outside the program.
    if (url && sys::isWebUrl(*url) && env_.workspace) {
        (void)env_.workspace->openUrl(*url);
        set(verify_, VerifyUI::waiting());
    } else {
        set(verify_, VerifyUI::unavailable(kVerifyUnavailable));
    }
}

async::Task<void> TenantModel::installUU() {
    set(uuStarting_, std::optional<async::WallTime>(async::now()));
    (void)co_await LocalAgent::post(env_, "uu/install", nlohmann::json::object(), kCommandTimeoutSeconds);
    co_await refresh();
}

std::optional<BackupItem> TenantModel::foundBackup() const {
    const auto& s = status();
    const bool enabled = s && s->localMount && s->localMount->backup && s->localMount->backup->enabled.value_or(false);
    const BackupItem* best = nullptr;
    for (const auto& item : backups()) {
        if (enabled && item.current) continue;
        if (!best || item.latest > best->latest) best = &item;
    }
    if (!best) return std::nullopt;
    return *best;
}

}  // namespace velbrin::tenant
