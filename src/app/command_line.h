#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velbrin::app {

// What the command line asks for.
struct CommandLine {
    enum class Mode { Tray, Snapshot, Status, Version, Help };
    Mode mode = Mode::Tray;
    std::string snapshotDir;
    std::optional<std::string> error;  // a usage error, shown with the help text

    static CommandLine parse(const std::vector<std::string>& args);
    static const char* helpText();
};

}  // namespace velbrin::app
