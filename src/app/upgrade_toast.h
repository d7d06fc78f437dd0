#pragma once

#include <functional>

#include "update/os_upgrade.h"
#include "update/os_upgrade_toast.h"
#include "update/os_upgrade_toast_window.h"

namespace velbrin::app {

// The macOS-upgrade toast on screen: the record's watch loop asks it to show
// or hide after every poll and every second while an upgrade is ready.
class UpgradeToast final : update::BackupWindowQuery {
public:
    // `backupVisible` says whether the backup window shows the upgrade
    // itself; unset, it never does.
    UpgradeToast(update::OSUpgrade& upgrade, std::function<bool()> backupVisible);
    ~UpgradeToast() override;
    UpgradeToast(const UpgradeToast&) = delete;
    UpgradeToast& operator=(const UpgradeToast&) = delete;

private:
    [[nodiscard]] bool backupVisible() const override { return backupVisible_ && backupVisible_(); }

    update::OSUpgrade& upgrade_;
    std::function<bool()> backupVisible_;
    update::OSUpgradeToastWindow window_;
    update::OSUpgradeToast toast_;
};

}  // namespace velbrin::app
