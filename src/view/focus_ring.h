#pragma once

// The look of the keyboard focus around a control, given by the visual kit:
// on-screen hosts paint it over the focused control's frame.

#include <functional>

#include "view/view.h"

namespace velbrin::view {

// Builds the ring for a control of this frame; the view is laid out at the
// frame grown by `reach` on every side and painted there.
struct FocusRingLook {
    std::function<View(Rect control)> ring;
    double reach = 3;
};

void setFocusRingLook(FocusRingLook look);
[[nodiscard]] const FocusRingLook& focusRingLook();

}  // namespace velbrin::view
