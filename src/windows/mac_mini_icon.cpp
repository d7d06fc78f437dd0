/*
 * Draws a Mac mini outline as a stroked custom shape: a rounded body, a foot line below it and a
 * small dot on its front, all placed on a 24-unit grid that scales with the frame.
 */
#include "windows/mac_mini_icon.h"

#include "view/path.h"

namespace velbrin::windows {

namespace {

// Drawn on a 24-unit grid scaled to the rectangle's width.
view::Path macMini(const view::Rect& r) {
    const double u = r.width / 24;
    view::Path p;
    p.addRoundedRect({r.x + 3 * u, r.y + 9 * u, 18 * u, 7.5 * u}, 2.2 * u, true);
    p.moveTo({r.x + 6.5 * u, r.y + 19 * u});
    p.lineTo({r.x + 17.5 * u, r.y + 19 * u});
    p.addEllipse({r.x + 6.3 * u, r.y + 12.25 * u, u, u});
    return p;
}

}  // namespace

view::View MacMiniIcon(view::Color color, double size) {
    // The stroke scales with the icon: 1.7 grid units, so at size 17 the line is 1.7 × 17 / 24 ≈
    // 1.2 points wide.
    const double u = size / 24;
    return view::Shape::custom(macMini)
        .stroke(color, {1.7 * u, view::LineCap::Round, view::LineJoin::Round})
        .frame(size, size);
}

}  // namespace velbrin::windows
