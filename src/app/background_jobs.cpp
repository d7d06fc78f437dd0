/*
 * Runs the tray application's long-lived jobs. start creates the upgrade toast, starts the
 * OS-upgrade watch, and then spawns the periodic update check, whose task is held in updates_.
 */
#include "app/background_jobs.h"

#include "async/sleep.h"
#include "owner/app_state.h"
#include "update/os_upgrade.h"
#include "update/updater.h"

namespace velbrin::app {

namespace {
// Six hours, in seconds.
constexpr double kUpdateCheckPeriodSeconds = 21600;
}

async::Task<void> updateCheckLoop(update::Updater& updater, owner::AppState& state) {
    // The sleep starts only after a check has finished, so a slow check pushes every later check
    // back.
    for (;;) {
        co_await updater.check(state, false);
        co_await async::sleep(kUpdateCheckPeriodSeconds);
    }
}

BackgroundJobs::BackgroundJobs()
    : BackgroundJobs(update::OSUpgrade::shared(), update::Updater::shared(), owner::AppState::shared()) {}

BackgroundJobs::BackgroundJobs(update::OSUpgrade& upgrade, update::Updater& updater, owner::AppState& state)
    : upgrade_(upgrade), updater_(updater), state_(state) {}

void BackgroundJobs::start(std::function<bool()> backupVisible) {
    toast_ = std::make_unique<UpgradeToast>(upgrade_, std::move(backupVisible));
    upgrade_.startWatching();
    updates_ = async::spawn(updateCheckLoop(updater_, state_));
}

}  // namespace velbrin::app
