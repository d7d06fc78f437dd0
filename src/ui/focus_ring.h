#pragma once

// The kit's keyboard focus ring: a 2-point blue line hugging the control
// 3 points outside its edge, a capsule around short controls.

namespace velbrin::ui {

// Makes the ring the look every on-screen host draws around the focused control.
void useKitFocusRing();

}  // namespace velbrin::ui
