#pragma once

#include <memory>

#include "windows/window_hub.h"

namespace velbrin::tenant {
class TenantModel;
}
namespace velbrin::update {
class OSUpgrade;
}

namespace velbrin::windows {

// The state the three windows show.
struct ToolWindowSources {
    tenant::TenantModel& model;
    BackupFlow& backup;
    DiagFlow& diag;
    update::OSUpgrade& upgrade;
};

// Makes each slot's window as a 400-point tool window on the desktop.
[[nodiscard]] WindowHub::MakeWindow onScreenWindows(ToolWindowSources sources);

// The hub of the running program, over the shared state objects.
[[nodiscard]] std::unique_ptr<WindowHub> makeWindowHub();

}  // namespace velbrin::windows
