/*
 * Runs the status report without a display. A Qt core application and a Qt-backed executor drive
 * the report coroutine, and runOneShot's finish callback stores the exit code and quits the event
 * loop.
 */
#include "app/status_command.h"

#include <QCoreApplication>

#include <cstdio>

#include <nlohmann/json.hpp>

#include "app/one_shot.h"
#include "async/spawn.h"
#include "owner/app_state.h"
#include "sys/env.h"
#include "sys/qt_executor.h"
#include "tenant/tenant_model.h"
#include "update/app_state_updates.h"
#include "update/os_upgrade.h"
#include "update/update_status.h"
#include "update/updater.h"

namespace velbrin::app {

namespace {

// Runs what the running program would run once, then prints what it knows.
async::Task<void> report() {
    auto& owner = owner::AppState::shared();
    auto& tenant = tenant::TenantModel::shared();
    auto& upgrade = update::OSUpgrade::shared();
    // The steps run one after another; the update check and the status output both use the owner
    // state refreshed here.
    co_await owner.refresh();
    co_await tenant.refresh();
    // false: the automatic check, not a manual one.
    co_await update::Updater::shared().check(owner, false);
    co_await upgrade.refresh();
    nlohmann::ordered_json out = {
        {"owner", owner.statusJson()},
        {"tenant", tenant.statusJson()},
        {"update", update::updateStatusJson(owner.update())},
        {"osUpgrade", upgrade.statusJson()},
    };
    // Bytes that are not valid UTF-8 are replaced instead of throwing, and non-ASCII text is
    // written as it is.
    std::puts(out.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace).c_str());
}

}  // namespace

int runStatusCommand(int argc, char** argv, const CommandLine& commandLine) {
    QCoreApplication app(argc, argv);
    sys::QtExecutor executor;
    async::setCurrent(&executor);
    ProcessServices services;
    applyCommandLine(commandLine, services.env().config);
    // Set only after the command line has been applied to the config.
    Env::setProcess(&services.env());
    // Stays 1 unless finish runs.
    int exitCode = 1;
    auto handle = async::spawn(runOneShot(report(), [&exitCode](int status) {
        exitCode = status;
        QCoreApplication::quit();
    }));
    QCoreApplication::exec();
    return exitCode;
}

}  // namespace velbrin::app
