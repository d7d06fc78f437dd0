/*
 * Points the upgrade record's toast-sync hook at this toast while the object lives; the destructor
 * clears it so nothing calls a dead toast.
 */
#include "app/upgrade_toast.h"

namespace velbrin::app {

UpgradeToast::UpgradeToast(update::OSUpgrade& upgrade, std::function<bool()> backupVisible)
    : upgrade_(upgrade), backupVisible_(std::move(backupVisible)), window_(upgrade), toast_(upgrade, *this, window_) {
    upgrade_.setToastSync([this] { toast_.sync(); });
}

UpgradeToast::~UpgradeToast() {
    upgrade_.setToastSync({});
}

}  // namespace velbrin::app
