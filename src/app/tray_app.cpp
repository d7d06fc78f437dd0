/*
 * Starts the tray program. It hands over to a running instance when one answers; otherwise it
 * needs a display, sets up Qt, the executor and the process services, and builds the tray item
 * around the panel. It then claims the instance socket, starts the background jobs and runs the
 * event loop. Everything made inside the inner block is destroyed before the process environment
 * and the executor are cleared.
 */
#include "app/tray_app.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <cstdio>
#include <cstdlib>

#include "app/about_window.h"
#include "app/background_jobs.h"
#include "app/capture.h"
#include "app/idle_release.h"
#include "app/panel_view.h"
#include "app/single_instance.h"
#include "app/tenant_place.h"
#include "app/url_handler.h"
#include "async/executor.h"
#include "async/spawn.h"
#include "owner/app_state.h"
#include "sys/env.h"
#include "sys/idle_memory.h"
#include "sys/qt_executor.h"
#include "tenant/fmt.h"
#include "tenant/labels.h"
#include "tenant/tenant_model.h"
#include "ui/asset.h"
#include "ui/focus_ring.h"
#include "ui/palette.h"
#include "update/updater.h"
#include "view/tray_item.h"
#include "windows/tool_windows.h"

namespace velbrin::app {

namespace {

bool haveDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // Any value counts, so an offscreen run needs neither DISPLAY nor WAYLAND_DISPLAY.
    if (platform && *platform) return true;  // the caller chose (offscreen, xcb, wayland, ...)
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

// The panel is light whatever the desktop's scheme: so are the native parts in it.
void useLightScheme() {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Fusion's standard palette is light, and it replaces the desktop's palette for the whole
    // application.
    QApplication::setPalette(QApplication::style()->standardPalette());
}

HostFacts hostFacts(const Env& env) {
    const tenant::TenantModel& model = tenant::TenantModel::shared();
    HostFacts facts{.label = tenant::HostLabel::text(model), .name = tenant::HostLabel::name(env)};
    // The city is known only once a status has been loaded.
    if (model.status()) facts.city = model.status()->city;
    return facts;
}

PanelDeps panelDeps(Env& env, std::function<void()> openDiagnostics, std::function<view::View()> tenantPage) {
    owner::AppState& state = owner::AppState::shared();
    return PanelDeps{
        .state = state,
        .env = env,
        .version = update::Updater::shared().current(),
        .hostFacts = [&env] { return hostFacts(env); },
        .checkForUpdates = [&state] { async::spawn(update::Updater::shared().check(state, true)); },
        .installUpdate = [&state] { async::spawn(update::Updater::shared().install(state)); },
        .openDiagnostics = std::move(openDiagnostics),
        .showAbout = [] { showAboutWindow(update::Updater::shared().current()); },
        .tenantPage = std::move(tenantPage),
    };
}

void followVerifiedUrls(const std::vector<std::string>& urls) {
    // The verified follow-up is spawned from the callback that handleOpenUrls receives.
    handleOpenUrls(urls, [] { async::spawn(verifiedFollowUp(Env::process(), tenant::TenantModel::shared())); });
}

}  // namespace

int runTrayApp(int argc, char** argv, const CommandLine& commandLine) {
    // A program already runs for this user: it takes the URLs (or shows its
    // panel). A capture is a one-off drawing beside it.
    const bool capture = commandLine.mode == CommandLine::Mode::Capture;
    const std::string instancePath = SingleInstance::defaultPath();
    // A capture skips the hand-over so it can run beside a running instance. A start with no URLs
    // still hands over, which asks that instance to show its panel.
    if (!capture && SingleInstance::handOver(instancePath, commandLine.urls)) return 0;
    if (!haveDisplay()) {
        std::fprintf(stderr,
                     "velbrin: no display to show the menu-bar item on (DISPLAY and WAYLAND_DISPLAY are unset).\n"
                     "velbrin: use --status for a text report, or start it inside a desktop session.\n");
        return 1;
    }
    sys::useOneMallocArena();
    QApplication app(argc, argv);
    // Closing the panel or a tool window must not end a program that lives in the tray.
    QApplication::setQuitOnLastWindowClosed(false);
    // Made after the QApplication, because its constructor installs a filter on that instance.
    const IdleRelease idleRelease;
    QApplication::setApplicationName("velbrin");
    ui::useKitFocusRing();

    sys::QtExecutor executor;
    async::setCurrent(&executor);
    ProcessServices services;
    applyCommandLine(commandLine, services.env().config);
    // The process environment is published only after the command line has been applied.
    Env::setProcess(&services.env());

    // The tray's own background decides the icon's colour, so read it before
    // the panel's light scheme replaces the palette.
    const QColor text = QApplication::palette().color(QPalette::WindowText);
    useLightScheme();

    int rc = 0;
    {
        // The three tool windows, made on first opening and kept; the tenant
        // panel's tools card and the header's diagnostics item open them.
        const std::unique_ptr<windows::WindowHub> hub = windows::makeWindowHub();
        TenantPlace tenantPlace(*hub);
        const PanelDeps deps = panelDeps(
            services.env(), [&hub] { hub->openDiag(); }, [&tenantPlace] { return tenantPlace(); });
        view::TrayItem tray({.icon = ui::Asset::symbol(),
                             .iconTint = ui::Color{text.redF(), text.greenF(), text.blueF(), 1},
                             .tooltip = "velbrin",
                             .width = kPanelWidth,
                             .background = ui::rmBg},
                            [&deps] { return PanelView(deps); });
        // The tray watches the owner state, the tenant model and the tenant place's view state.
        tray.watch(deps.state);
        tray.watch(tenant::TenantModel::shared());
        tray.watch(tenantPlace.local());

        SingleInstance instance;
        if (!capture) {
            // An empty list asks for the panel; otherwise the URLs are followed.
            const bool first = instance.listen(instancePath, [&tray](const std::vector<std::string>& urls) {
                if (urls.empty()) {
                    tray.openPanel();
                } else {
                    followVerifiedUrls(urls);
                }
            });
            // listen failed because another instance answered, so this start hands over to it. If
            // that also fails, this start goes on without the socket.
            if (!first && SingleInstance::handOver(instancePath, commandLine.urls)) {
                // Cleared before returning, because the services and the executor they point to
                // are about to be destroyed.
                Env::setProcess(nullptr);
                async::setCurrent(nullptr);
                return 0;  // another start won the race
            }
        }

        BackgroundJobs jobs;
        // The upgrade toast stays away while the backup window shows the upgrade.
        jobs.start([&hub] { return hub->backupVisible(); });
        // The URLs given to this start on its own command line.
        followVerifiedUrls(commandLine.urls);
        if (capture) {
            tray.start();
            tray.openPanel();
            captureAfter(tray.host(), commandLine.captureFile, commandLine.captureWait, ui::rmBg);
        } else if (!tray.start()) {
            std::fprintf(stderr,
                         "velbrin: this desktop has no system tray; the panel opens as a window at the "
                         "top-right of the screen (closing it ends velbrin).\n");
        }
        rc = QApplication::exec();
    }
    // Cleared only after the inner block, once nothing that uses them is left.
    Env::setProcess(nullptr);
    async::setCurrent(nullptr);
    return rc;
}

}  // namespace velbrin::app
