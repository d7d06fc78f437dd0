#pragma once

#include <functional>
#include <string>

#include "view/view.h"

namespace velbrin::windows {

// The content of a tool window: 400 wide, margins 18 at the top and 22
// elsewhere, on rmBg with rmText as the default text colour.
[[nodiscard]] view::View windowFrame(std::vector<view::View> content);

// The web-page opener a window uses: the given one, else the process's browser.
[[nodiscard]] std::function<void(const std::string&)> webOpener(std::function<void(const std::string&)> given);

}  // namespace velbrin::windows
