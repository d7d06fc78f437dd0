#pragma once

namespace velbrin::app {

// Runs the menu-bar application until the session ends. Returns the exit code.
int runTrayApp(int argc, char** argv);

}  // namespace velbrin::app
