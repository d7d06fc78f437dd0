/*
 * Carries out the desktop actions on Linux through Qt. Web URLs and files go to the desktop's
 * opener through QDesktopServices, and executables are started detached with QProcess. A settings
 * pane becomes a command that settingsPaneCommand picks from XDG_CURRENT_DESKTOP. A
 * running-application check scans /proc for the current user id. Each method returns false without
 * acting when its input fails a check.
 */
#include "sys/qt_workspace.h"

#include <unistd.h>

#include "sys/process.h"
#include "sys/settings_panes.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace velbrin::sys {

bool isWebUrl(const std::string& url) {
    // StrictMode refuses malformed text instead of repairing it. "mailto:a@b" parses but has no
    // host, so it is refused.
    QUrl u(QString::fromStdString(url), QUrl::StrictMode);
    return u.isValid() && !u.host().isEmpty() && (u.scheme() == "http" || u.scheme() == "https");
}

bool QtWorkspace::openUrl(const std::string& url) {
    if (!isWebUrl(url)) return false;
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

bool QtWorkspace::openFile(const std::filesystem::path& path) {
    if (!QFileInfo::exists(QString::fromStdString(path.string()))) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path.string())));
}

bool QtWorkspace::openApplication(const std::filesystem::path& path) {
    QFileInfo info(QString::fromStdString(path.string()));
    if (!info.exists()) return false;
    // An executable regular file is started with no arguments and detached, so this call does not
    // wait on it. A folder or a non-executable file goes to the desktop opener instead.
    if (info.isFile() && info.isExecutable()) return QProcess::startDetached(info.absoluteFilePath(), {});
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

bool QtWorkspace::openSettingsPane(const std::string& pane) {
    // The desktop's own page where GNOME or KDE has one; elsewhere nothing, quietly.
    const auto command = settingsPaneCommand(
        pane, qEnvironmentVariable("XDG_CURRENT_DESKTOP").toStdString(), [](const std::string& program) {
            return !QStandardPaths::findExecutable(QString::fromStdString(program)).isEmpty();
        });
    if (!command) return false;
    QStringList arguments;
    for (const auto& a : command->arguments) arguments << QString::fromStdString(a);
    return QProcess::startDetached(QString::fromStdString(command->program), arguments);
}

bool QtWorkspace::isApplicationRunning(const std::string& identifier) {
    // A process of this user whose command name is exactly the identifier's
    // last part: Linux has no bundle identifiers.
    const auto dot = identifier.rfind('.');
    // For "com.example.Foo" the name is "Foo". An identifier without a dot is used whole, and one
    // that ends in a dot gives an empty name.
    const std::string name = dot == std::string::npos ? identifier : identifier.substr(dot + 1);
    return isProcessRunning("/proc", name, ::getuid());
}

void QtPasteboard::setText(const std::string& text) {
    // When no clipboard is returned, the text is dropped without an error.
    if (auto* clipboard = QGuiApplication::clipboard()) clipboard->setText(QString::fromStdString(text));
}

}  // namespace velbrin::sys
