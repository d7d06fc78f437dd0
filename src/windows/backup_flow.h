#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "async/clock.h"
#include "async/executor.h"
#include "async/observable.h"
#include "async/task.h"
#include "sys/env.h"
#include "sys/iso8601.h"
#include "tenant/agent_status.h"
#include "tenant/tenant_model.h"
#include "windows/task_set.h"

namespace velbrin::windows {

// The state behind the migration-backup window beyond what the agent's status
// says: the screen, the step of the enabling sequence, the command in flight
// and its error, pending confirmations, the erase being watched and a transfer
// speed estimate. The agent does the work; this object only sends it commands
// and reads the tenant model's status. Main thread only.
class BackupFlow : public async::Observable {
public:
    enum class Screen { home, enable, migrate };
    // Steps of the enabling sequence; the step bar shows 1, 1, 2, 3, 4.
    enum class EnStep { nodisk, nolocal, space, check, first };

    struct DelFail {
        std::string serial;
        std::string msg;
        bool operator==(const DelFail&) const = default;
    };

    BackupFlow(Env& env, tenant::TenantModel& model) : env_(env), model_(model) {}
    static BackupFlow& shared();

    [[nodiscard]] Screen screen() const { return screen_; }
    [[nodiscard]] EnStep en() const { return en_; }
    [[nodiscard]] const std::string& migPw() const { return migPw_; }
    [[nodiscard]] bool migOpened() const { return migOpened_; }
    [[nodiscard]] bool busy() const { return busy_; }
    [[nodiscard]] const std::string& error() const { return error_; }
    [[nodiscard]] bool confirmOff() const { return confirmOff_; }
    [[nodiscard]] const std::optional<std::string>& confirmDel() const { return confirmDel_; }
    [[nodiscard]] const std::string& localWhy() const { return localWhy_; }
    [[nodiscard]] const std::optional<std::string>& delWatch() const { return delWatch_; }
    [[nodiscard]] const std::optional<DelFail>& delFail() const { return delFail_; }
    [[nodiscard]] const std::optional<double>& speed() const { return speed_; }

    // Written by the window's buttons and by the gallery.
    void setScreen(Screen screen) { set(screen_, screen); }
    void setConfirmOff(bool on) { set(confirmOff_, on); }
    void setConfirmDel(std::optional<std::string> serial) { set(confirmDel_, std::move(serial)); }
    void setMigPw(std::string password) { set(migPw_, std::move(password)); }
    void setEn(EnStep step) { set(en_, step); }
    void setLocalWhy(std::string code) { set(localWhy_, std::move(code)); }
    void setSpeed(std::optional<double> speed) { set(speed_, speed); }
    void setDelFail(std::optional<DelFail> fail) { set(delFail_, std::move(fail)); }

    // Resets the flow for a fresh opening of the window on `screen`.
    void start(Screen screen);
    // Advances the flow from the latest agent status; the window calls it
    // every 3 seconds right after the tenant model's refresh.
    void tick();

    // Commands to the agent; each returns at once and reports through the fields.
    void enable(bool quiet = false);
    void backupNow();
    void disable();
    void deleteBackup(std::string serial);
    void openMigration();

    // The message for a failed erase, from the agent's text.
    [[nodiscard]] static std::string failText(const std::optional<std::string>& agentError);

private:
    [[nodiscard]] std::optional<tenant::AgentStatus::LocalMount> localMount() const;
    void updateSpeed(const std::optional<tenant::AgentStatus::Backup>& backup, async::WallTime now);
    void watchErase(const std::optional<tenant::AgentStatus::Backup>& backup);
    void awaitCompanion(const std::optional<tenant::AgentStatus::LocalMount>& lm, async::WallTime now);

    async::Task<void> enableTask();
    async::Task<void> backupNowTask();
    async::Task<void> disableTask();
    async::Task<void> deleteTask(std::string serial);
    async::Task<void> openMigrationTask(nlohmann::json body);
    async::Task<void> reloadBackups();

    Env& env_;
    tenant::TenantModel& model_;

    Screen screen_ = Screen::home;
    EnStep en_ = EnStep::space;
    std::string migPw_;
    bool migOpened_ = false;
    bool busy_ = false;
    std::string error_;
    bool confirmOff_ = false;
    std::optional<std::string> confirmDel_;
    std::string localWhy_ = "local_share";
    async::WallTime lastLocalTry_ = sys::distantPast();  // the first quiet retry may go at once
    std::optional<std::string> delWatch_;
    std::optional<DelFail> delFail_;
    std::optional<double> speed_;
    std::optional<std::pair<std::int64_t, async::WallTime>> lastBytes_;

    TaskSet tasks_;  // last: ends the commands before the fields go
};

[[nodiscard]] const char* screenName(BackupFlow::Screen screen);
[[nodiscard]] const char* enStepName(BackupFlow::EnStep step);

}  // namespace velbrin::windows
