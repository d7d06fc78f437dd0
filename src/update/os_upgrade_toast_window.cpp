/*
 * Creates the toast on the first show and keeps it for later use, making it watch the upgrade
 * record so the record's changes reach it.
 */
#include "update/os_upgrade_toast_window.h"

#include "update/os_upgrade_toast_view.h"
#include "view/toast_window.h"

namespace velbrin::update {

OSUpgradeToastWindow::OSUpgradeToastWindow(OSUpgrade& upgrade) : upgrade_(upgrade) {}

OSUpgradeToastWindow::~OSUpgradeToastWindow() = default;

void OSUpgradeToastWindow::show() {
    // On the first call only, the toast is built and made to watch `upgrade_`; later calls reuse
    // it.
    if (!toast_) {
        toast_ = std::make_unique<view::Toast>(view::Toast::Options{.width = kToastWidth},
                                               [this] { return OSUpgradeToastView(upgrade_); });
        toast_->watch(upgrade_);
    }
    toast_->show();
}

void OSUpgradeToastWindow::hide() {
    // Before the first show there is no toast, so hide does nothing, as ToastWindow requires.
    if (toast_) toast_->hide();
}

bool OSUpgradeToastWindow::isVisible() const {
    return toast_ && toast_->isVisible();
}

}  // namespace velbrin::update
