/*
 * Installs the kit's ring with the view engine, which calls the closure with the focused control's
 * rectangle and draws the result kReach points outside it.
 */
#include "ui/focus_ring.h"

#include <algorithm>

#include "ui/palette.h"
#include "view/focus_ring.h"
#include "view/path.h"

namespace velbrin::ui {

namespace {
constexpr double kReach = 3;
constexpr double kWidth = 2;
constexpr double kLargestRadius = 10;
}  // namespace

void useKitFocusRing() {
    view::setFocusRingLook(
        {.ring =
             [](view::Rect control) {
                 // The ring's height counts the reach on both sides. A 12-high control gives h 18
                 // and radius 9, a capsule. A 30-high control gives h 36, and its radius is capped
                 // at 10.
                 const double h = control.height + 2 * kReach;
                 return view::RoundedRectangle(std::min(h / 2, kLargestRadius)).strokeBorder(idMonthLine, kWidth);
             },
         .reach = kReach});
}

}  // namespace velbrin::ui
