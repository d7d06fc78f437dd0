#include "app/background_jobs.h"

#include "async/sleep.h"
#include "owner/app_state.h"
#include "update/os_upgrade.h"
#include "update/updater.h"

namespace velbrin::app {

namespace {
constexpr double kUpdateCheckPeriodSeconds = 21600;
}

async::Task<void> updateCheckLoop(update::Updater& updater, owner::AppState& state) {
    for (;;) {
        co_await updater.check(state, false);
        co_await async::sleep(kUpdateCheckPeriodSeconds);
    }
}

void BackgroundJobs::start(std::function<bool()> backupVisible) {
    update::OSUpgrade& upgrade = update::OSUpgrade::shared();
    toast_ = std::make_unique<UpgradeToast>(upgrade, std::move(backupVisible));
    upgrade.startWatching();
    updates_ = async::spawn(updateCheckLoop(update::Updater::shared(), owner::AppState::shared()));
}

}  // namespace velbrin::app
