#pragma once

// Short Chinese texts and keys the tenant panel and the tool windows show.
// Dates read in the locale zh_CN and the system's time zone.

#include <cstdint>
#include <optional>
#include <string>

#include "async/clock.h"
#include "sys/env.h"
#include "tenant/agent_status.h"
#include "tenant/backup_item.h"

namespace velbrin::tenant {

class TenantModel;

struct Fmt {
    // Decimal units: "1 MB" (at least), "12 GB", "1.5 TB".
    [[nodiscard]] static std::string bytes(std::int64_t n);
    // "今天 08:30", "明天 08:30", "11 月 20 日 08:30".
    [[nodiscard]] static std::string when(async::WallTime date);
    // The same, with today being the day of `seenAt`: for a text shown later.
    [[nodiscard]] static std::string when(async::WallTime date, async::WallTime seenAt);
    // "2 天 3 小时", "5 小时 12 分", "0 分".
    [[nodiscard]] static std::string left(double seconds);
    // "今天 08:30", "11-20 08:30".
    [[nodiscard]] static std::string backupTime(async::WallTime date);
    // "刚刚", "5 分钟前", "72 小时前".
    [[nodiscard]] static std::string ago(async::WallTime date);
};

// The name of this Mac as headers show it.
struct HostLabel {
    // The gallery's fixed label; nothing else writes it.
    static inline std::optional<std::string> demo;

    // This machine's computer name, or "".
    [[nodiscard]] static std::string name();
    [[nodiscard]] static std::string name(const Env& env);
    // Name and city joined by " · " (or `demo` when set).
    [[nodiscard]] static std::string text();
    [[nodiscard]] static std::string text(const TenantModel& model);
};

// One key that sums up the migration-backup situation: "paused", "held",
// "checking", "run", "need", "noconn", "fail", "first", "on", "migdone",
// "found" or "off".
struct BackupRowState {
    std::string key;

    [[nodiscard]] static BackupRowState of(const std::optional<AgentStatus::LocalMount>& localMount,
                                           const std::optional<BackupItem>& found);
    bool operator==(const BackupRowState&) const = default;
};

// The identity gradient of the tenant's avatar; the visual kit maps each to
// its gradient.
enum class IdFill { idTrial, idWeek, idMonth };

[[nodiscard]] bool isTrial();
[[nodiscard]] bool isTrial(const TenantModel& model);
[[nodiscard]] IdFill idFill();
[[nodiscard]] IdFill idFill(const TenantModel& model);

// Opens a page of the platform's web origin ("/terms") in the browser.
void openWeb(const std::string& path);
void openWeb(const Env& env, const std::string& path);

}  // namespace velbrin::tenant
