#pragma once

#include <functional>

#include "view/color.h"
#include "view/view.h"

namespace velbrin::view {

// A view drawn anew for every frame while it is on screen: `draw` is given
// the host's animation clock (monotonic seconds) and returns the content for
// that instant. The content keeps one size whatever the time (it is measured
// as drawn at 0 seconds). The host asks for a frame every `frameSeconds` only
// while the view is visible in a shown window, and repaints only its
// rectangle; a frame resolves, lays out and paints that small content alone.
[[nodiscard]] View Animation(double frameSeconds, std::function<View(double seconds)> draw);

// The usual ease-in-out timing curve (the cubic Bézier through (0.42, 0) and
// (0.58, 1)): `t` is the share of the transition's time gone, the result the
// share of its change shown. Clamped to 0…1.
[[nodiscard]] double easeInOut(double t);

// `from` moved a share `t` (0…1) of the way to `to`, every channel alike.
[[nodiscard]] constexpr Color mix(Color from, Color to, double t) {
    return {from.red + (to.red - from.red) * t, from.green + (to.green - from.green) * t,
            from.blue + (to.blue - from.blue) * t, from.alpha + (to.alpha - from.alpha) * t};
}

}  // namespace velbrin::view
