#pragma once

// The three button looks. The button supplies the label and the action; the
// style supplies everything else, from the pressed and enabled state.

#include "view/controls.h"

namespace velbrin::ui {

// A small yellow pill that leads somewhere ("去开通 ↗"); no disabled look.
[[nodiscard]] view::ButtonStyle GoButtonStyle();
// The main forward action of a card: full width, 30 high, on an ink capsule.
[[nodiscard]] view::ButtonStyle PrimaryButtonStyle();
// The secondary action beside a primary one ("取消"); no disabled look.
[[nodiscard]] view::ButtonStyle LineButtonStyle();

}  // namespace velbrin::ui
