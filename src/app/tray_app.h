#pragma once

#include "app/command_line.h"

namespace velbrin::app {

// Runs the menu-bar application until the session ends. Returns the exit code.
int runTrayApp(int argc, char** argv, const CommandLine& commandLine);

}  // namespace velbrin::app
