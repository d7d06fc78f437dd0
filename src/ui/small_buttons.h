#pragma once

// The small button looks of the tenant cards and the tool windows.

#include <string>

#include "ui/palette.h"
#include "view/controls.h"

namespace velbrin::ui {

// 12-point medium label, 12 points of horizontal inset, 26 high, in a
// capsule. Filled: white on ink (black while pressed). Bordered (`line`):
// ink on white (rmButter while pressed) inside a 1-point rmLine border.
[[nodiscard]] view::ButtonStyle MiniButtonStyle(bool line = false);

// 12-point medium label in ink (ink2 while pressed), underlined in `accent`
// (the identity's line colour: idTrialLine or idMonthLine).
[[nodiscard]] view::ButtonStyle TextLinkButtonStyle(Color accent);

// A plain button reading `text` in rmText at `size` and `weight`, underlined in `accent`.
[[nodiscard]] view::View PinkLink(std::string text, view::Weight weight, double size, Color accent,
                                  view::Action action);

}  // namespace velbrin::ui
