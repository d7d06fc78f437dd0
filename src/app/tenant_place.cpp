#include "app/tenant_place.h"

#include "owner/app_state.h"
#include "tenant/tenant_model.h"
#include "update/os_upgrade.h"
#include "windows/window_hub.h"

namespace velbrin::app {

namespace {

// The machine's name and its one-line summary, empty ones dropped.
std::string machineText(const owner::MachineInfo& m) {
    std::string text;
    for (const std::string& part : {m.machineName, m.specLine()}) {
        if (part.empty()) continue;
        if (!text.empty()) text += " · ";
        text += part;
    }
    return text;
}

}  // namespace

TenantPlace::TenantPlace(windows::WindowHub& hub) {
    actions_.openBackup = [&hub](tenant::BackupScreen screen) {
        hub.openBackup(screen == tenant::BackupScreen::enable ? windows::BackupFlow::Screen::enable
                                                              : windows::BackupFlow::Screen::home);
    };
    actions_.openMount = [&hub](bool scrollToConnection) { hub.openMount(scrollToConnection); };
    actions_.systemVersion = [] { return update::OSUpgrade::shared().here(); };
    actions_.systemOlderThan = [](const std::optional<std::string>& version) {
        return update::OSUpgrade::shared().older(version);
    };
}

view::View TenantPlace::operator()() {
    return tenant::TenantView(tenant::TenantModel::shared(), local_, machineText(owner::AppState::shared().machine()),
                              actions_);
}

}  // namespace velbrin::app
