#pragma once

#include <functional>
#include <memory>

#include "app/upgrade_toast.h"
#include "async/spawn.h"
#include "async/task.h"

namespace velbrin::owner {
class AppState;
}
namespace velbrin::update {
class OSUpgrade;
class Updater;
}  // namespace velbrin::update

namespace velbrin::app {

// The automatic update check: at once, then six hours after each check ends.
async::Task<void> updateCheckLoop(update::Updater& updater, owner::AppState& state);

// The jobs that run for the whole life of the tray application (never in
// gallery mode): the macOS-upgrade watch and the automatic update check.
class BackgroundJobs {
public:
    // The process's shared objects.
    BackgroundJobs();
    // These objects, which must outlive the jobs.
    BackgroundJobs(update::OSUpgrade& upgrade, update::Updater& updater, owner::AppState& state);

    // The upgrade watch first, then the update check. `backupVisible` tells
    // the upgrade toast when the backup window shows the upgrade itself.
    void start(std::function<bool()> backupVisible = {});

private:
    update::OSUpgrade& upgrade_;
    update::Updater& updater_;
    owner::AppState& state_;
    std::unique_ptr<UpgradeToast> toast_;
    async::ScopedTask updates_;
};

}  // namespace velbrin::app
