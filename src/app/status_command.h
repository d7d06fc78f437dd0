#pragma once

#include "app/command_line.h"

namespace velbrin::app {

// `velbrin --status`: one owner refresh, one tenant refresh, one automatic
// update check and one macOS-upgrade poll, as the running program would make
// them, then one JSON object on standard output. No display needed.
int runStatusCommand(int argc, char** argv, const CommandLine& commandLine);

}  // namespace velbrin::app
