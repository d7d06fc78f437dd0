#pragma once

// The tools card: the UU Remote client, the local mount of the tenant's
// disk, and the migration backup to it, one row each.

#include <functional>
#include <optional>
#include <string>

#include "tenant/agent_status.h"
#include "tenant/tenant_model.h"
#include "ui/palette.h"
#include "view/view.h"

namespace velbrin::tenant {

enum class BackupScreen;

struct ToolsActions {
    view::Action installUU;  // "安装 ›", "重试 ›"
    view::Action openUU;     // "打开 ›"
    std::function<void(bool scrollToConnection)> openMount;
    std::function<void(BackupScreen)> openBackup;
    // Whether this Mac's macOS sorts before a version; and this Mac's version.
    std::function<bool(const std::optional<std::string>&)> systemOlderThan;
    std::string systemVersion;
    ui::Color accent;  // underline of the row actions
};

// A row's situation: its value, whether it is drawn as a warning or with a
// spinner, its hover help and its action's title ("" for none).
struct ToolValue {
    std::string text;
    bool warn = false;
    bool failed = false;  // drawn in the failure red rather than the warning colour
    bool spin = false;
    std::string help;
    std::string action;
    bool operator==(const ToolValue&) const = default;
};

// The three rows' values, as pure functions of the document and the model.
[[nodiscard]] ToolValue uuValue(const AgentStatus::UU& u, bool uuRunning, bool uuStarting);
[[nodiscard]] ToolValue mountValue(const std::optional<AgentStatus::LocalMount>& m);
[[nodiscard]] ToolValue backupValue(const std::optional<AgentStatus::LocalMount>& m,
                                    const std::optional<BackupItem>& found, const ToolsActions& actions);

[[nodiscard]] view::View toolsCard(const AgentStatus& s, const TenantModel& model, const ToolsActions& actions);

}  // namespace velbrin::tenant
