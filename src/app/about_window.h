#pragma once

#include <string>

namespace velbrin::app {

// Our own About window (name, version, icon), made once and brought to the
// front, over other applications, every time it is asked for.
void showAboutWindow(const std::string& version);

}  // namespace velbrin::app
