#pragma once

#include <functional>
#include <string>

#include "view/view.h"
#include "windows/backup_flow.h"

namespace velbrin::tenant {
class TenantModel;
}
namespace velbrin::update {
class OSUpgrade;
}

namespace velbrin::windows {

// What the backup window reads and whom its links call.
struct BackupWindowContext {
    tenant::TenantModel& model;
    BackupFlow& flow;
    update::OSUpgrade& upgrade;
    std::function<void()> openDiag;
    std::function<void()> closeWindow;
    // Opens a page of the platform's web origin; the process's browser when unset.
    std::function<void(const std::string&)> openWeb = {};
};

// The migration-backup window: its home, enable or migrate screen by the
// flow's screen, and the 3-second loop of tenant refresh and flow tick.
[[nodiscard]] view::View BackupWindowView(const BackupWindowContext& ctx);

}  // namespace velbrin::windows
