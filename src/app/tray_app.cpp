#include "app/tray_app.h"

#include <QApplication>
#include <QMessageBox>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <cstdio>
#include <cstdlib>

#include "app/background_jobs.h"
#include "app/capture.h"
#include "async/executor.h"
#include "sys/env.h"
#include "sys/qt_executor.h"
#include "ui/asset.h"
#include "ui/kit.h"
#include "ui/palette.h"
#include "view/controls.h"
#include "view/image.h"
#include "view/text.h"
#include "view/tray_item.h"
#include "windows/tool_windows.h"

namespace velbrin::app {

namespace {

bool haveDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform) return true;  // the caller chose (offscreen, xcb, wayland, ...)
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

void showAbout() {
    const QString version = QString::fromStdString(Env::process().config.version);
    QApplication::setActiveWindow(nullptr);
    QMessageBox::about(nullptr, QStringLiteral("关于 velbrin"), QStringLiteral("velbrin ") + version);
}

// Until the pages arrive, the panel shows the header row and one card.
view::View placeholderPanel() {
    using namespace view;
    using namespace ui;
    const std::string version = Env::process().config.version;
    const ImageRef lockup = Asset::lockup();
    View logo = lockup ? Image(lockup).frame(104, 29) : View(Text("velbrin").font(20, Weight::Medium));
    View about = MenuButton(Text("关于").font(12.5, Weight::Medium).color(ink2),
                            {MenuItem::text("velbrin " + version), MenuItem::separator(),
                             MenuItem::button("关于 velbrin", showAbout)})
                     .fixedSize();
    View header = HStack(VAlign::Center, 0, {logo, Spacer(), about}).padding({14, 14, 16, 18});
    View body = card(VStack(HAlign::Leading, 6,
                            {Text("velbrin 正在运行").font(15, Weight::Medium).color(ink),
                             Text("版本 " + version).font(12).color(ink2)})
                         .padding({14, 16, 14, 16})
                         .frame({.maxWidth = kInfinity, .alignment = Alignment::leading}))
                    .padding(Edge::Horizontal, 14);
    return VStack(HAlign::Center, 0, {header, body, Fill(clear).frame({.height = 16})}).foreground(rmText);
}

// The panel is light whatever the desktop's scheme: so are the native parts in it.
void useLightScheme() {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(QApplication::style()->standardPalette());
}

}  // namespace

int runTrayApp(int argc, char** argv, const CommandLine& commandLine) {
    if (!haveDisplay()) {
        std::fprintf(stderr,
                     "velbrin: no display to show the menu-bar item on (DISPLAY and WAYLAND_DISPLAY are unset).\n"
                     "velbrin: use --status for a text report, or start it inside a desktop session.\n");
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName("velbrin");

    sys::QtExecutor executor;
    async::setCurrent(&executor);
    ProcessServices services;
    applyCommandLine(commandLine, services.env().config);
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
        BackgroundJobs jobs;
        // The upgrade toast stays away while the backup window shows the upgrade.
        jobs.start([&hub] { return hub->backupVisible(); });
        view::TrayItem tray({.icon = ui::Asset::symbol(),
                             .iconTint = ui::Color{text.redF(), text.greenF(), text.blueF(), 1},
                             .tooltip = "velbrin",
                             .width = 344,
                             .background = ui::rmBg},
                            placeholderPanel);
        const bool capture = commandLine.mode == CommandLine::Mode::Capture;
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
    Env::setProcess(nullptr);
    async::setCurrent(nullptr);
    return rc;
}

}  // namespace velbrin::app
