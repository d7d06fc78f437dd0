#pragma once

#include <memory>

#include "update/os_upgrade.h"
#include "update/os_upgrade_toast.h"

namespace velbrin::view {
class Toast;
}

namespace velbrin::update {

// The toast's floating window on screen: made on the first show, kept
// hidden afterwards, redrawn from the upgrade record every second while shown.
class OSUpgradeToastWindow : public ToastWindow {
public:
    explicit OSUpgradeToastWindow(OSUpgrade& upgrade);
    ~OSUpgradeToastWindow() override;
    OSUpgradeToastWindow(const OSUpgradeToastWindow&) = delete;
    OSUpgradeToastWindow& operator=(const OSUpgradeToastWindow&) = delete;

    void show() override;
    void hide() override;
    [[nodiscard]] bool isVisible() const;

private:
    OSUpgrade& upgrade_;
    std::unique_ptr<view::Toast> toast_;
};

}  // namespace velbrin::update
