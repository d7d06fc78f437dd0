#pragma once

// Where the hosts put their windows, as plain arithmetic on screen rectangles.

#include <optional>

#include "view/geometry.h"

namespace velbrin::view {

// The tray panel: centred under the tray item and kept on the screen; above
// the item when the tray sits at the bottom; at the top-right corner when the
// tray gives no geometry.
[[nodiscard]] Rect panelFrame(const std::optional<Rect>& trayItem, const Rect& screen, Size panel);

// The toast: centred on the screen's visible area, its top `gap` below the
// area's top edge.
[[nodiscard]] Rect toastFrame(const Rect& screen, Size toast, double gap);

// Tool windows: first placed centred on the screen's visible area, with the
// top edge kept inside it, so a window first shown taller than the area keeps
// its title bar on the screen while it fits its height (it keeps its top).
[[nodiscard]] Point toolWindowOrigin(const Rect& screen, Size window);

// Tool windows: the content height follows the content within a cap.
struct FitRules {
    double floor = 200;        // first shown at least this high
    double screenMargin = 60;  // the cap leaves this much of the visible screen
    double noScreenCap = 740;  // the cap when there is no screen at all
    double deadBand = 0.5;     // changes this small are not applied
};

[[nodiscard]] double initialHeight(double content, const FitRules& rules = {});
[[nodiscard]] double fitTarget(double content, std::optional<double> screenVisibleHeight, const FitRules& rules = {});
// The height to change to, or none when the current one is close enough (or
// the content reports nothing).
[[nodiscard]] std::optional<double> refit(double current, double content, std::optional<double> screenVisibleHeight,
                                          const FitRules& rules = {});

}  // namespace velbrin::view
