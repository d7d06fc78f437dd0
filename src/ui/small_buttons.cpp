/*
 * Defines the small button looks as closures over their options. Each ButtonStyle receives the
 * label and the pressed state at draw time and returns the finished button view.
 */
#include "ui/small_buttons.h"

#include "view/accessible.h"
#include "view/text.h"

namespace velbrin::ui {

using view::ButtonState;
using view::Capsule;
using view::View;
using view::Weight;

view::ButtonStyle MiniButtonStyle(bool line) {
    return [line](const View& label, ButtonState s) {
        // While pressed, the filled look darkens from ink to black and the bordered look changes
        // from white to rmButter.
        const Color fill = line ? (s.pressed ? rmButter : white) : (s.pressed ? black : ink);
        // The border is rmLine composited over the current fill, so its colour follows the pressed
        // fill.
        View back = line ? view::ZStack({Capsule().fill(fill), Capsule().strokeBorder(rmLine.over(fill), 1)})
                         : Capsule().fill(fill);
        // The capsule is also the content shape, so a press anywhere inside it counts, not only on
        // the label's glyphs.
        return label.font(12, Weight::Medium)
            .foreground(line ? ink : white)
            .padding(view::Edge::Horizontal, 12)
            .frame({.height = 26})
            .background(back)
            .contentShape(Capsule());
    };
}

view::ButtonStyle TextLinkButtonStyle(Color accent) {
    return [accent](const View& label, ButtonState s) {
        return label.font(12, Weight::Medium)
            .foreground(s.pressed ? ink2 : ink)
            .underline(true, accent)
            .modifier(view::Accessible{.role = view::AccessibleRole::Link});
    };
}

// The colour and underline are set on the text itself, and the plain style adds no pressed look of
// its own. The link role is applied to the button from outside.
View PinkLink(std::string text, Weight weight, double size, Color accent, view::Action action) {
    return view::Button(view::Text(std::move(text)).font(size, weight).color(rmText).underline(true, accent),
                        std::move(action), view::PlainButtonStyle())
        .modifier(view::Accessible{.role = view::AccessibleRole::Link});
}

}  // namespace velbrin::ui
