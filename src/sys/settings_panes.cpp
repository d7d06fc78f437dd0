/*
 * Maps a macOS settings-pane URL to the Linux desktop's own settings command. The URL's suffix
 * picks one of two panes, the XDG_CURRENT_DESKTOP list picks GNOME/Unity or KDE, and an optional
 * probe drops the command when its program is missing.
 */
#include "sys/settings_panes.h"

#include <sstream>

namespace velbrin::sys {

namespace {

enum class Pane { accounts, users };

std::optional<Pane> paneOf(const std::string& pane) {
    if (pane.ends_with("AppleIDSettings")) return Pane::accounts;
    if (pane.ends_with("Users-Groups-Settings.extension")) return Pane::users;
    return std::nullopt;
}

// XDG_CURRENT_DESKTOP is a colon-separated list, most specific first ("ubuntu:GNOME").
bool names(const std::string& currentDesktop, const std::string& desktop) {
    std::istringstream in(currentDesktop);
    // For "ubuntu:GNOME" the parts "ubuntu" and then "GNOME" are tried, so a match in any position
    // counts.
    for (std::string part; std::getline(in, part, ':');) {
        if (part == desktop) return true;
    }
    return false;
}

}  // namespace

std::optional<Command> settingsPaneCommand(const std::string& pane, const std::string& currentDesktop,
                                           const std::function<bool(const std::string&)>& installed) {
    const auto which = paneOf(pane);
    if (!which) return std::nullopt;
    std::optional<Command> command;
    // GNOME is tested before KDE, so a list that names both gets gnome-control-center.
    if (names(currentDesktop, "GNOME") || names(currentDesktop, "Unity")) {
        command = Command{"gnome-control-center", {*which == Pane::accounts ? "online-accounts" : "users"}};
    } else if (names(currentDesktop, "KDE")) {
        command = Command{"systemsettings", {*which == Pane::accounts ? "kcm_kaccounts" : "kcm_users"}};
    }
    // A null `installed` skips the check.
    if (command && installed && !installed(command->program)) return std::nullopt;
    return command;
}

}  // namespace velbrin::sys
