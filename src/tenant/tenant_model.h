#pragma once

// The tenant-side state: the agent's last status document, the last resource
// sample, the Apple-account verification, the UU Remote client and the
// backups on the tenant's disk. Lives on the main thread; its operations are
// tasks that suspend only while they wait for the agent.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "async/clock.h"
#include "async/observable.h"
#include "async/task.h"
#include "sys/env.h"
#include "tenant/agent_status.h"
#include "tenant/backup_item.h"
#include "tenant/reminders.h"
#include "tenant/resources.h"
#include "tenant/verify_ui.h"

namespace velbrin::tenant {

class TenantModel : public async::Observable {
public:
    static constexpr std::string_view uuBundleId = "com.netease.uuremote";

    explicit TenantModel(Env& env);
    // The process's model, built on first use from Env::process().
    static TenantModel& shared();

    // Every getter reads through `read`: a view is rebuilt only for what it shows.
    [[nodiscard]] const std::optional<AgentStatus>& status() const { return read(status_); }
    [[nodiscard]] bool loaded() const { return read(loaded_); }
    [[nodiscard]] const Resources& res() const { return read(res_); }
    [[nodiscard]] const VerifyUI& verify() const { return read(verify_); }
    [[nodiscard]] bool appleSignedIn() const { return read(appleSignedIn_); }
    [[nodiscard]] bool uuRunning() const { return read(uuRunning_); }
    [[nodiscard]] const std::optional<async::WallTime>& uuStarting() const { return read(uuStarting_); }
    [[nodiscard]] const std::vector<BackupItem>& backups() const { return read(backups_); }
    [[nodiscard]] async::WallTime backupsAt() const { return read(backupsAt_); }

    // Written by the gallery and by tests; the running program writes them
    // only through its operations.
    void setStatus(std::optional<AgentStatus> status) { set(status_, std::move(status)); }
    void setLoaded(bool loaded) { set(loaded_, loaded); }
    void setBackups(std::vector<BackupItem> backups) { set(backups_, std::move(backups)); }
    void setRes(Resources res) { set(res_, res); }

    // One polling cycle: status, resources, account, UU client, reminders,
    // violation notices, backup list.
    async::Task<void> refresh();
    // Lists the backups on the mounted disk, at most once a minute unless forced.
    async::Task<void> loadBackups(bool force);
    // Asks the agent for the verification page and opens it in the browser.
    async::Task<void> startVerify();
    // Asks the agent to install the UU Remote client, then refreshes.
    async::Task<void> installUU();

    // The backup offered for migration: the newest one, leaving out this
    // Mac's own while its backup is on.
    [[nodiscard]] std::optional<BackupItem> foundBackup() const;

    // The Apple ID signed in on this Mac; "" when signed in without a known
    // ID; none when nobody is signed in.
    [[nodiscard]] static std::optional<std::string> macAppleId(const Env& env);
    [[nodiscard]] static bool macHasAppleAccount(const Env& env) { return macAppleId(env).has_value(); }

    // Every field by its code name, plus what the views derive from them.
    [[nodiscard]] nlohmann::json statusJson() const;

    [[nodiscard]] const Env& env() const { return env_; }
    [[nodiscard]] const Reminders& reminders() const { return reminders_; }

private:
    Env& env_;
    Reminders reminders_;
    std::optional<Resources::CpuSample> cpuPrevious_;

    std::optional<AgentStatus> status_;
    bool loaded_ = false;
    Resources res_;
    VerifyUI verify_;
    bool appleSignedIn_ = true;
    bool uuRunning_ = false;
    std::optional<async::WallTime> uuStarting_;
    std::vector<BackupItem> backups_;
    async::WallTime backupsAt_;
};

}  // namespace velbrin::tenant
