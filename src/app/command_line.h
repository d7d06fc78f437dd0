#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sys/env.h"

namespace velbrin::app {

// What the command line asks for.
struct CommandLine {
    enum class Mode { Tray, Snapshot, Capture, Status, Version, Help };
    Mode mode = Mode::Tray;
    std::string snapshotDir;
    // Support: the panel drawn off screen after `captureWait` seconds.
    std::string captureFile;
    double captureWait = 6;
    // Developer option: talk to a local agent on another loopback port (the
    // demo's simulator, a test's stand-in). The host stays 127.0.0.1.
    std::optional<int> agentPort;
    // Developer option: open the platform's pages (and reach its API, unless
    // VELBRIN_API says otherwise) at this http or https origin, such as the
    // demo's simulator. Only the command line sets it.
    std::optional<std::string> webOrigin;
    // Developer option: read this machine's facts (the files under /proc,
    // /sys and /etc) from another folder, as the demo does to stand in for a
    // Mac with an Apple chip.
    std::optional<std::string> hostRoot;
    // URLs handed over by the desktop (the "velbrin" scheme).
    std::vector<std::string> urls;
    std::optional<std::string> error;  // a usage error, shown with the help text

    static CommandLine parse(const std::vector<std::string>& args);
    static const char* helpText();
};

// Settings the command line may change; call before any state object exists.
void applyCommandLine(const CommandLine& commandLine, Config& config);

}  // namespace velbrin::app
