#pragma once

// The texts the backup and mount windows derive from the agent's status,
// recomputed on every build.

#include <cstdint>
#include <optional>
#include <string>

#include "tenant/agent_status.h"

namespace velbrin::tenant {
class TenantModel;
}

namespace velbrin::windows {

using LocalMount = tenant::AgentStatus::LocalMount;
using Backup = tenant::AgentStatus::Backup;

// The tenant's shared disk record, none without a status or a mount.
[[nodiscard]] std::optional<LocalMount> localMountOf(const tenant::TenantModel& model);
// Its backup record.
[[nodiscard]] std::optional<Backup> backupOf(const std::optional<LocalMount>& lm);

// The volume name, else the disk's name, else "盘".
[[nodiscard]] std::string diskName(const std::optional<LocalMount>& lm);
// "T7 · 可用 1.2 TB（共 2 TB）", "T7 · 共 2 TB", or just the name.
[[nodiscard]] std::string diskLine(const std::optional<LocalMount>& lm);
// The route by its agent name: "跨境加速", "直连 · IPv6", "直连 · IPv4", else "直连".
[[nodiscard]] std::string pathText(const std::optional<std::string>& path);
// "上次备份 今天 08:30", or "" before any success.
[[nodiscard]] std::string lastBackupText(const std::optional<Backup>& bk);
// "43%" for 0.426; "" when absent or negative.
[[nodiscard]] std::string percent(std::optional<double> p);
// "已传 3.5 GB · 12 MB/s", or "正在准备…" with neither part.
[[nodiscard]] std::string progressLine(const std::optional<Backup>& bk, std::optional<double> speed);
// What went wrong with a macOS upgrade, from the agent's reason.
[[nodiscard]] std::string upgradeFailText(const std::string& reason);
// The header's name of this Mac, or "这台 Mac".
[[nodiscard]] std::string machineLabel(const tenant::TenantModel& model);
// Amounts below 10 with one decimal, from 10 as whole numbers.
[[nodiscard]] std::string amount(double value);

}  // namespace velbrin::windows
