/*
 * Runs the gallery as its own process mode: an offscreen Qt application with a Qt-backed executor
 * drives the gallery coroutine, which quits the event loop when done. The objects drawn are the
 * process-wide shared instances, and the Env built from the command line is installed before the
 * coroutine starts reading it.
 */
#include "app/gallery_mode.h"

#include <QApplication>

#include "app/png_writer.h"
#include "async/executor.h"
#include "async/spawn.h"
#include "owner/app_state.h"
#include "sys/env.h"
#include "sys/qt_executor.h"
#include "tenant/tenant_model.h"
#include "update/os_upgrade.h"
#include "windows/backup_flow.h"
#include "windows/diag_flow.h"

namespace velbrin::app {

namespace {

async::Task<void> drawGallery(std::string dir) {
    Env& env = Env::process();
    gallery::Objects objects{owner::AppState::shared(), tenant::TenantModel::shared(), windows::BackupFlow::shared(),
                             windows::DiagFlow::shared(), update::OSUpgrade::shared()};
    // The directory is the parsed --snapshot value; the origin is read from the config after the
    // command line was applied.
    co_await gallery::run(
        objects, galleryPages(env),
        {.dir = std::move(dir), .webOrigin = env.config.webOrigin, .encoders = PngWriter::defaultWorkers()});
    // Ends QApplication::exec() in runGalleryMode; the outcome is not inspected.
    QCoreApplication::exit(0);
}

}  // namespace

int runGalleryMode(int argc, char** argv, const CommandLine& commandLine) {
    // Pictures are drawn off screen, the same with or without a desktop.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName("velbrin");
    sys::QtExecutor executor;
    // Made current before spawn so the coroutine is scheduled through the Qt executor.
    async::setCurrent(&executor);
    {
        ProcessServices services;
        applyCommandLine(commandLine, services.env().config);
        Env::setProcess(&services.env());
        auto handle = async::spawn(drawGallery(commandLine.snapshotDir));
        // The services and the spawned handle stay alive until exec() returns and are destroyed
        // before the return.
        QApplication::exec();
    }
    // Whatever failed on the way, the run itself succeeded.
    return 0;
}

}  // namespace velbrin::app
