/*
 * Carries out BackupFlow's commands and its status-driven steps. The window calls start() once per
 * opening, then tick() after each status refresh, and the buttons call the commands. enable,
 * backupNow and openMigration set busy_ and clear error_. Each command then hands a coroutine to
 * tasks_, which posts to the local agent and writes the outcome through set(). Most of those
 * coroutines end with a model refresh. tick() reads only the tenant model's status. It advances
 * the enable steps, estimates transfer speed, follows a pending erase and quietly retries enabling
 * while the companion is not ready.
 */
#include "windows/backup_flow.h"

#include <chrono>
#include <utility>

#include "sys/json_read.h"
#include "tenant/local_agent.h"

namespace velbrin::windows {

namespace {

using tenant::AgentStatus;
using tenant::LocalAgent;

// Enable, backup-now and migration-open share the long timeout; disable and delete use shorter
// ones.
constexpr double kLongCommand = 600;  // the agent may have to reach the tenant's disk first
constexpr double kDisableTimeout = 120;
constexpr double kDeleteTimeout = 60;
// Least gap between quiet enable retries while the flow waits in the nolocal step.
constexpr auto kQuietRetry = std::chrono::seconds(10);

// Success needs a reply whose ok field is boolean true. An empty reply, or ok missing or false,
// counts as failure.
bool succeeded(const std::optional<nlohmann::json>& reply) {
    return reply && sys::json::boolIf(*reply, "ok") == true;
}

std::optional<std::string> replyString(const std::optional<nlohmann::json>& reply, const char* key) {
    return reply ? sys::json::stringIf(*reply, key) : std::nullopt;
}

}  // namespace

BackupFlow& BackupFlow::shared() {
    // Never destroyed: commands may still be running while the process ends.
    static auto* flow = new BackupFlow(Env::process(), tenant::TenantModel::shared());
    return *flow;
}

// Empty when the model has no status yet; otherwise the status's localMount, which may itself be
// empty.
std::optional<AgentStatus::LocalMount> BackupFlow::localMount() const {
    const auto& status = model_.status();
    if (!status) return std::nullopt;
    return status->localMount;
}

// Clears the error, busy flag, confirmations, erase failure, password and migOpened. It then picks
// the first step from the current mount: unmounted gives nodisk; mounted with a local init that is
// not ready gives nolocal, with its code or local_share; anything else gives space.
void BackupFlow::start(Screen screen) {
    setScreen(screen);
    set(error_, std::string());
    set(busy_, false);
    setConfirmOff(false);
    setConfirmDel(std::nullopt);
    setDelFail(std::nullopt);
    setMigPw("");
    set(migOpened_, false);

    const auto lm = localMount();
    EnStep step = lm && lm->state == "mounted" ? EnStep::space : EnStep::nodisk;
    if (step == EnStep::space && lm->backup && lm->backup->local && !lm->backup->local->ready) {
        step = EnStep::nolocal;
        setLocalWhy(lm->backup->local->code.value_or("local_share"));
    }
    setEn(step);
}

void BackupFlow::tick() {
    const auto lm = localMount();
    const auto now = async::now();
    const std::optional<AgentStatus::Backup> backup = lm ? lm->backup : std::nullopt;

    // A disk that appears while the flow waits on nodisk moves it to space; nolocal is advanced by
    // awaitCompanion instead.
    if (screen_ == Screen::enable && en_ == EnStep::nodisk && lm && lm->state == "mounted") setEn(EnStep::space);
    updateSpeed(backup, now);
    watchErase(backup);
    awaitCompanion(lm, now);
    // The first-backup step returns home once the agent is neither running nor checking and has a
    // last success.
    if (screen_ == Screen::enable && en_ == EnStep::first && backup) {
        const auto& state = backup->state;
        const bool working = state == "running" || state == "checking";
        if (!working && backup->lastSuccess) setScreen(Screen::home);
    }
}

// Prefers the agent's own speed; otherwise it derives one from successive byte counts. Example:
// 1,000,000 bytes, then 6,000,000 three seconds later, give 5,000,000 / 3 ≈ 1,666,667 bytes per
// second. An unchanged count keeps the old speed but still replaces the sample.
void BackupFlow::updateSpeed(const std::optional<AgentStatus::Backup>& backup, async::WallTime now) {
    if (backup && backup->speed) {
        setSpeed(backup->speed);
        // Dropping the sample makes a later fallback start fresh, not divide across the gap.
        lastBytes_.reset();
        return;
    }
    const auto bytes = backup && backup->progress ? backup->progress->bytes : std::nullopt;
    if (bytes && *bytes >= 1) {
        if (lastBytes_ && lastBytes_->first < *bytes) {
            const double seconds = std::chrono::duration<double>(now - lastBytes_->second).count();
            // Two samples at the same instant (or a clock set back) give no rate.
            if (seconds > 0) setSpeed(static_cast<double>(*bytes - lastBytes_->first) / seconds);
        }
        // A count that went down is a new run: it becomes the next sample.
        lastBytes_ = std::make_pair(*bytes, now);
        return;
    }
    // No byte count, or zero, clears both the sample and the speed.
    lastBytes_.reset();
    setSpeed(std::nullopt);
}

// Runs only while delWatch_ holds the serial set by deleteBackup. The watch ends once the status
// no longer shows that serial erasing, including when there is no status. A deleteError for the
// same serial then becomes the failure, and the backup list is reloaded.
void BackupFlow::watchErase(const std::optional<AgentStatus::Backup>& backup) {
    if (!delWatch_) return;
    // Copied because the set() below empties delWatch_.
    const std::string serial = *delWatch_;
    if (backup && backup->deleting && backup->deleting->serial == serial) return;  // still erasing
    set(delWatch_, std::nullopt);
    if (backup && backup->deleteError && backup->deleteError->serial == serial) {
        setDelFail(DelFail{serial, failText(backup->deleteError->error)});
    }
    tasks_.start(reloadBackups());
}

// Acts only in the nolocal step with no command running. With no local init in the status, it
// calls enable(true) at most once per kQuietRetry. A ready init moves to space; otherwise the
// newest code replaces localWhy.
void BackupFlow::awaitCompanion(const std::optional<AgentStatus::LocalMount>& lm, async::WallTime now) {
    if (screen_ != Screen::enable || en_ != EnStep::nolocal || busy_) return;
    const AgentStatus::LocalInit* local = lm && lm->backup && lm->backup->local ? &*lm->backup->local : nullptr;
    if (!local) {
        if (now - lastLocalTry_ >= kQuietRetry) {
            lastLocalTry_ = now;
            enable(true);
        }
    } else if (local->ready) {
        setEn(EnStep::space);
    } else if (local->code) {
        setLocalWhy(*local->code);
    }
}

async::Task<void> BackupFlow::reloadBackups() {
    co_await model_.loadBackups(true);
}

// quiet leaves the step as it is, so only enableTask's reply moves it.
void BackupFlow::enable(bool quiet) {
    set(busy_, true);
    set(error_, std::string());
    if (!quiet) setEn(EnStep::check);
    tasks_.start(enableTask());
}

// On success, it asks for an immediate backup and moves to first whatever that second reply says.
// A local_ code sends the flow back to nolocal. Any other failure lands on space with the agent's
// error or a default message. busy_ clears before the refresh is awaited.
async::Task<void> BackupFlow::enableTask() {
    auto reply = co_await LocalAgent::post(env_, "local-mount/backup/enable", nlohmann::json::object(), kLongCommand);
    if (succeeded(reply)) {
        setEn(EnStep::check);
        (void)co_await LocalAgent::post(env_, "local-mount/backup/now", nlohmann::json::object(), kLongCommand);
        setEn(EnStep::first);
    } else if (auto code = replyString(reply, "code"); code && code->starts_with("local_")) {
        setLocalWhy(*code);
        setEn(EnStep::nolocal);
    } else {
        setEn(EnStep::space);
        set(error_, replyString(reply, "error").value_or("没开启成功，过一会儿再试。"));
    }
    set(busy_, false);
    co_await model_.refresh();
}

void BackupFlow::backupNow() {
    set(busy_, true);
    set(error_, std::string());
    tasks_.start(backupNowTask());
}

async::Task<void> BackupFlow::backupNowTask() {
    auto reply = co_await LocalAgent::post(env_, "local-mount/backup/now", nlohmann::json::object(), kLongCommand);
    if (!succeeded(reply)) set(error_, replyString(reply, "error").value_or("没开始备份，过一会儿再试。"));
    set(busy_, false);
    co_await model_.refresh();
}

// Sets no busy flag and no error.
void BackupFlow::disable() {
    setConfirmOff(false);
    tasks_.start(disableTask());
}

async::Task<void> BackupFlow::disableTask() {
    // The outcome shows in the next status, which the refresh brings.
    (void)co_await LocalAgent::post(env_, "local-mount/backup/disable", nlohmann::json::object(), kDisableTimeout);
    co_await model_.refresh();
}

// delWatch_ is set before the request so tick can follow the erase; deleteTask clears it again if
// the agent refuses.
void BackupFlow::deleteBackup(std::string serial) {
    setConfirmDel(std::nullopt);
    setDelFail(std::nullopt);
    set(error_, std::string());
    set(delWatch_, serial);
    tasks_.start(deleteTask(std::move(serial)));
}

async::Task<void> BackupFlow::deleteTask(std::string serial) {
    nlohmann::json body = {{"serial", serial}};
    auto reply = co_await LocalAgent::post(env_, "local-mount/backup/delete", std::move(body), kDeleteTimeout);
    // On success the agent reports the erase in its status, and tick watches it.
    if (!succeeded(reply)) {
        set(delWatch_, std::nullopt);
        setDelFail(DelFail{serial, failText(replyString(reply, "error"))});
    }
    co_await model_.refresh();
}

// The password goes in the body only when non-empty. The task clears migPw_ whatever the outcome
// and, unlike the other commands, does not refresh the model.
void BackupFlow::openMigration() {
    set(busy_, true);
    set(error_, std::string());
    nlohmann::json body = nlohmann::json::object();
    if (!migPw_.empty()) body["password"] = migPw_;
    tasks_.start(openMigrationTask(std::move(body)));
}

async::Task<void> BackupFlow::openMigrationTask(nlohmann::json body) {
    auto reply = co_await LocalAgent::post(env_, "local-mount/migration/open", std::move(body), kLongCommand);
    if (succeeded(reply)) {
        set(migOpened_, true);
    } else {
        set(error_, replyString(reply, "error").value_or("没打开迁移助理，过一会儿再试。"));
    }
    set(busy_, false);
    setMigPw("");
}

// A missing or empty text gives the generic retry message. Text with the disk-disconnected prefix
// gets its own message, and anything else is appended after the common prefix.
std::string BackupFlow::failText(const std::optional<std::string>& agentError) {
    if (!agentError || agentError->empty()) return "没抹除成功，过一会儿再试";
    if (agentError->starts_with("抹不掉")) return "没抹除成功：盘断开了，接回来后再试";
    return "没抹除成功：" + *agentError;
}

// Falls back to home for a value outside the enum.
const char* screenName(BackupFlow::Screen screen) {
    switch (screen) {
        case BackupFlow::Screen::home:
            return "home";
        case BackupFlow::Screen::enable:
            return "enable";
        case BackupFlow::Screen::migrate:
            return "migrate";
    }
    return "home";
}

// Falls back to space for a value outside the enum.
const char* enStepName(BackupFlow::EnStep step) {
    switch (step) {
        case BackupFlow::EnStep::nodisk:
            return "nodisk";
        case BackupFlow::EnStep::nolocal:
            return "nolocal";
        case BackupFlow::EnStep::space:
            return "space";
        case BackupFlow::EnStep::check:
            return "check";
        case BackupFlow::EnStep::first:
            return "first";
    }
    return "space";
}

}  // namespace velbrin::windows
