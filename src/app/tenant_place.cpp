/*
 * Builds the tenant panel anew on each call from the shared tenant model, this object's own view
 * state and the machine's name and spec. Its actions forward to the window hub and to the shared
 * OS-upgrade object. The lambdas capture the hub by reference, so the hub must outlive this
 * object.
 */
#include "app/tenant_place.h"

#include "owner/app_state.h"
#include "tenant/tenant_model.h"
#include "update/os_upgrade.h"
#include "windows/window_hub.h"

namespace velbrin::app {

TenantPlace::TenantPlace(windows::WindowHub& hub) {
    actions_.openBackup = [&hub](tenant::BackupScreen screen) {
        // Any screen other than enable opens the backup window's home screen.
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
    return tenant::TenantView(tenant::TenantModel::shared(), local_, owner::AppState::shared().machine().nameAndSpec(),
                              actions_);
}

}  // namespace velbrin::app
