#pragma once

// The settings panes the program opens, found on a Linux desktop.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velbrin::sys {

// A program and its arguments.
struct Command {
    std::string program;
    std::vector<std::string> arguments;
    bool operator==(const Command&) const = default;
};

// The desktop's own settings page for a pane named by its macOS URL
// ("x-apple.systempreferences:…AppleIDSettings" → online accounts,
// "…Users-Groups-Settings.extension" → users), for the desktop named in
// XDG_CURRENT_DESKTOP (GNOME, KDE). None when the pane is unknown, the
// desktop has no such page, or its settings program is not installed
// (`installed` answers whether a program is on the PATH).
[[nodiscard]] std::optional<Command> settingsPaneCommand(const std::string& pane, const std::string& currentDesktop,
                                                         const std::function<bool(const std::string&)>& installed);

}  // namespace velbrin::sys
