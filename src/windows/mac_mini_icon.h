#pragma once

#include "view/color.h"
#include "view/view.h"

namespace velbrin::windows {

// A small line drawing of a Mac mini, 17 × 17 at the standard size.
[[nodiscard]] view::View MacMiniIcon(view::Color color, double size = 17);

}  // namespace velbrin::windows
