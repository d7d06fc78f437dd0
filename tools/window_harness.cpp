// window-harness [--agent-port N]: the three tool windows on the desktop,
// opened through the window hub by commands on standard input, one a line:
//   backup [home|enable|migrate] | mount | diag | close-diag | visible | quit
// For trying the windows against the agent simulator before a panel opens them.

#include <QApplication>
#include <QSocketNotifier>
#include <QStyle>
#include <QStyleFactory>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include <unistd.h>

#include "sys/env.h"
#include "sys/qt_executor.h"
#include "update/os_upgrade.h"
#include "windows/tool_windows.h"

using namespace velbrin;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The program keeps running when its last window closes. Only "quit" or the end of standard
    // input ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    // Fusion with its own standard palette makes the windows look the same whatever the desktop
    // theme is.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(QApplication::style()->standardPalette());
    sys::QtExecutor executor;
    async::setCurrent(&executor);
    ProcessServices services;
    // The check i + 1 < argc guarantees that a value follows the flag. If the flag is repeated,
    // the last one wins. Without the flag, the default agentBase is kept.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--agent-port") == 0) {
            services.env().config.agentBase = std::string("http://127.0.0.1:") + argv[i + 1];
        }
    }
    Env::setProcess(&services.env());
    update::OSUpgrade::shared().startWatching();

    int rc = 0;
    {
        // The hub lives inside this block, so it is destroyed before the process Env and the
        // executor are cleared below.
        const auto hub = windows::makeWindowHub();
        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&input, &QSocketNotifier::activated, [&] {
            std::string line;
            // End of input makes getline fail. Disabling the notifier stops it from firing again
            // and again on a closed stdin.
            if (!std::getline(std::cin, line) || line == "quit") {
                input.setEnabled(false);
                QApplication::quit();
                return;
            }
            using Screen = windows::BackupFlow::Screen;
            // Each command is compared exactly and checked independently of the others. A line
            // that matches none of them does nothing.
            if (line == "backup" || line == "backup home") hub->openBackup(Screen::home);
            if (line == "backup enable") hub->openBackup(Screen::enable);
            if (line == "backup migrate") hub->openBackup(Screen::migrate);
            if (line == "mount") hub->openMount();
            if (line == "diag") hub->openDiag();
            if (line == "close-diag") hub->closeDiag();
            if (line == "visible") std::printf("backupVisible %s\n", hub->backupVisible() ? "true" : "false");
            // Flushing makes the answer to "visible" reach a driving process at once, even when
            // stdout is a pipe.
            std::fflush(stdout);
        });
        rc = QApplication::exec();
    }
    Env::setProcess(nullptr);
    async::setCurrent(nullptr);
    return rc;
}
