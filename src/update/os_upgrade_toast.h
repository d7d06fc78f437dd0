#pragma once

#include <string>

#include "async/clock.h"
#include "update/os_upgrade.h"

namespace velbrin::update {

// Whether the backup window is on screen at its home screen, which shows the
// upgrade itself. The window hub answers it.
class BackupWindowQuery {
public:
    virtual ~BackupWindowQuery() = default;
    [[nodiscard]] virtual bool backupVisible() const = 0;
};

// The floating window that carries the toast; the view layer provides it.
// hide() on a window never shown does nothing.
class ToastWindow {
public:
    virtual ~ToastWindow() = default;
    virtual void show() = 0;
    virtual void hide() = 0;
};

// Decides when the upgrade toast is on screen: while an upgrade is "ready"
// and the backup window does not already show it.
class OSUpgradeToast {
public:
    OSUpgradeToast(const OSUpgrade& upgrade, const BackupWindowQuery& backup, ToastWindow& window)
        : upgrade_(upgrade), backup_(backup), window_(window) {}

    void sync();
    [[nodiscard]] static bool wanted(const OSUpgrade& upgrade, bool backupVisible);

    // What the toast says at `now`: before the deadline the restart time and
    // a countdown, after it (or without one) that installation is being prepared.
    struct Lines {
        std::string title;
        std::string detail;
        bool countdown = false;  // else a spinner
        bool operator==(const Lines&) const = default;
    };
    [[nodiscard]] static Lines lines(const OSUpgrade& upgrade, async::WallTime now);

private:
    const OSUpgrade& upgrade_;
    const BackupWindowQuery& backup_;
    ToastWindow& window_;
};

}  // namespace velbrin::update
