#pragma once

// The tenant panel: the view a managed Mac shows in its menu-bar panel. It
// refreshes the tenant model every 5 seconds while it is shown and draws the
// notice, account, lease, resources, environment and tools cards and the
// link row from the model.
//
// The host that shows it watches both `m` and `local`.

#include <functional>
#include <optional>
#include <string>

#include "async/observable.h"
#include "tenant/tenant_model.h"
#include "view/view.h"

namespace velbrin::tenant {

// The screen of the backup window a tools-card row asks for.
enum class BackupScreen { home, enable };

// What the panel asks of the rest of the program. The tool windows live
// outside the tenant layer; the application wires these to them. An unset
// callback does nothing.
struct TenantActions {
    std::function<void(BackupScreen)> openBackup;
    std::function<void(bool scrollToConnection)> openMount;
    // This Mac's macOS version ("15.3.1"), and whether it sorts before
    // another version (false without one): the upgrade watch knows both.
    std::function<std::string()> systemVersion;
    std::function<bool(const std::optional<std::string>& version)> systemOlderThan;
};

// The panel's own state, kept by its host for as long as the panel lives.
class TenantViewState : public async::Observable {
public:
    // Whether the environment detail page replaces the panel.
    [[nodiscard]] bool detail() const { return detail_; }
    void setDetail(bool detail) { set(detail_, detail); }

private:
    bool detail_ = false;
};

// The whole tenant panel. `machine` is the machine's name and its one-line
// summary joined with " · " (empty parts dropped).
[[nodiscard]] view::View TenantView(TenantModel& m, TenantViewState& local, const std::string& machine,
                                    const TenantActions& actions);

}  // namespace velbrin::tenant
