#include "ui/button_styles.h"

#include "ui/palette.h"

namespace velbrin::ui {

using view::Alignment;
using view::Capsule;
using view::Frame;
using view::RoundedRectangle;
using view::View;
using view::Weight;

view::ButtonStyle GoButtonStyle() {
    return [](const View& label, view::ButtonState s) {
        return label.font(12, Weight::Regular)
            .foreground(ink)
            .underline(true)
            .padding({3, 10, 3, 10})
            .background(Capsule().fill(rmYellow).opacity(s.pressed ? 0.7 : 1.0))
            .contentShape(Capsule());
    };
}

view::ButtonStyle PrimaryButtonStyle() {
    return [](const View& label, view::ButtonState s) {
        const Color fill = !s.enabled ? ink.opacity(0.08) : (s.pressed ? black : ink);
        return label.font(12, Weight::Medium)
            .foreground(s.enabled ? white : ink3)
            .frame(Frame{.maxWidth = view::kInfinity, .alignment = Alignment::leading})
            .padding({0, 18, 0, 14})
            .frame(Frame{.height = 30})
            .background(Capsule().fill(fill))
            .contentShape(Capsule())
            .offset(0, s.enabled && s.pressed ? 1 : 0);
    };
}

namespace {
// The border line runs half a point inside the 15-point outline, on a 14.5-point curve.
view::Path innerEdge(const view::Rect& r) {
    view::Path p;
    p.addRoundedRect(r.inset(0.5), 14.5, true);
    return p;
}
}  // namespace

view::ButtonStyle LineButtonStyle() {
    return [](const View& label, view::ButtonState s) {
        const Color fill = s.pressed ? rmButter : white;
        return label.font(12, Weight::Medium)
            .foreground(rmText)
            .frame(Frame{.maxWidth = view::kInfinity})
            .frame(Frame{.height = 30})
            .background(view::ZStack(
                {RoundedRectangle(15).fill(fill), view::Shape::custom(innerEdge).stroke(rmLine.over(fill), {1})}))
            .contentShape(Capsule());
    };
}

}  // namespace velbrin::ui
