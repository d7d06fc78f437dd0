/*
 * Shows the toast window only while the upgrade record is "ready" and the backup window is not
 * visible, and otherwise hides it. It also builds the toast's title and detail text from the
 * target version and the deadline, and the version in each title is shortened by shortOS.
 */
#include "update/os_upgrade_toast.h"

namespace velbrin::update {

bool OSUpgradeToast::wanted(const OSUpgrade& upgrade, bool backupVisible) {
    return upgrade.state() == "ready" && !backupVisible;
}

void OSUpgradeToast::sync() {
    // The window hub is asked only while an upgrade is ready.
    const bool show = upgrade_.state() == "ready" && wanted(upgrade_, backup_.backupVisible());
    if (show) {
        // show and hide are called on every sync even when nothing has changed, so both must
        // tolerate being repeated.
        window_.show();
    } else {
        window_.hide();
    }
}

OSUpgradeToast::Lines OSUpgradeToast::lines(const OSUpgrade& upgrade, async::WallTime now) {
    const std::string version = shortOS(upgrade.target().value_or(""));
    const auto& deadline = upgrade.deadline();
    // With no deadline, or one already reached, the toast says installation is being prepared and
    // shows a spinner instead of a countdown.
    if (!deadline || *deadline <= now) {
        return {.title = "正在准备安装 macOS " + version,
                .detail = "系统准备好就会自动重启安装，先保存好正在做的东西。装好大约 20～40 分钟。",
                .countdown = false};
    }
    return {.title = "大约 " + upgrade.atTime() + " 自动重启安装 macOS " + version,
            .detail = "更新已下载好，先保存好正在做的东西。装好大约 20～40 分钟。",
            .countdown = true};
}

}  // namespace velbrin::update
