/*
 * Computes window frames and heights as stateless arithmetic on rectangles and sizes. refit builds
 * on fitTarget, and panelFrame clamps its result onto the screen.
 */
#include "view/placement.h"

#include <algorithm>
#include <cmath>

namespace velbrin::view {

namespace {
// Room between the panel and the tray item or the screen's edge.
constexpr double kGap = 4;
constexpr double kEdge = 8;
}  // namespace

Rect panelFrame(const std::optional<Rect>& trayItem, const Rect& screen, Size panel) {
    double x = screen.maxX() - panel.width - kEdge;
    double y = screen.minY() + kGap;
    // A tray item with no area is treated like no geometry.
    if (trayItem && trayItem->width > 0 && trayItem->height > 0) {
        x = trayItem->midX() - panel.width / 2;
        const bool trayAtBottom = trayItem->midY() > screen.midY();
        y = trayAtBottom ? trayItem->minY() - kGap - panel.height : trayItem->maxY() + kGap;
    }
    // max keeps the clamp's upper bound at or above the lower one, so a panel larger than the
    // screen is pinned to its left or top edge.
    x = std::clamp(x, screen.minX(), std::max(screen.minX(), screen.maxX() - panel.width));
    y = std::clamp(y, screen.minY(), std::max(screen.minY(), screen.maxY() - panel.height));
    return {x, y, panel.width, panel.height};
}

Rect toastFrame(const Rect& screen, Size toast, double gap) {
    return {screen.midX() - toast.width / 2, screen.minY() + gap, toast.width, toast.height};
}

Point toolWindowOrigin(const Rect& screen, Size window) {
    return {std::max(screen.minX(), screen.midX() - window.width / 2),
            std::max(screen.minY(), screen.midY() - window.height / 2)};
}

double initialHeight(double content, const FitRules& rules) {
    return std::max(content, rules.floor);
}

double fitTarget(double content, std::optional<double> screenVisibleHeight, const FitRules& rules) {
    const double cap = screenVisibleHeight ? *screenVisibleHeight - rules.screenMargin : rules.noScreenCap;
    return std::min(content, cap);
}

std::optional<double> refit(double current, double content, std::optional<double> screenVisibleHeight,
                            const FitRules& rules) {
    // This test also rejects NaN. Example: with current 500 and a target of 500.4, the difference
    // 0.4 lies within the 0.5 dead band, so nothing changes.
    if (!(content > 0)) return std::nullopt;
    const double target = fitTarget(content, screenVisibleHeight, rules);
    if (std::abs(current - target) <= rules.deadBand) return std::nullopt;
    return target;
}

}  // namespace velbrin::view
