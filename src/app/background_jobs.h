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
class Updater;
}

namespace velbrin::app {

// The automatic update check: at once, then six hours after each check ends.
async::Task<void> updateCheckLoop(update::Updater& updater, owner::AppState& state);

// The jobs that run for the whole life of the tray application (never in
// gallery mode): the macOS-upgrade watch and the automatic update check.
class BackgroundJobs {
public:
    // `backupVisible` tells the upgrade toast when the backup window shows the upgrade itself.
    void start(std::function<bool()> backupVisible = {});

private:
    std::unique_ptr<UpgradeToast> toast_;
    async::ScopedTask updates_;
};

}  // namespace velbrin::app
