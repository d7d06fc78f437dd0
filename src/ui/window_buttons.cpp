/*
 * Builds the tool windows' buttons. WinButton and SmallButton put a one-line title in a Button
 * with WinButtonStyle or SmallButtonStyle, and UnderlineLink styles underlined text as a plain
 * link. fixedSize keeps each at its natural size.
 */
#include "ui/button_styles.h"
#include "ui/kit.h"
#include "ui/window_widgets.h"
#include "view/accessible.h"
#include "view/text.h"

namespace velbrin::ui {

using view::Frame;
using view::Text;
using view::Weight;

namespace {
// Fill and border of WinButtonStyle's disabled look.
constexpr Color kOffFill = hex(0xE9E5DC);
constexpr Color kOffLine = hex(0xC9C4B8);
}  // namespace

view::ButtonStyle WinButtonStyle(bool line) {
    // The kit's filled look with the windows' colours and a grey disabled state.
    return FilledButton{.radius = radius::button,
                        .insets = {.leading = 18, .trailing = 18},
                        .normal = line ? ButtonColors{.label = ink, .fill = white, .border = rmLine}
                                       : ButtonColors{.label = white, .fill = ink, .border = rmLine},
                        .pressedFill = line ? ink.opacity(0.05).over(white) : black,
                        .disabled = ButtonColors{.label = ink3, .fill = kOffFill, .border = kOffLine}};
}

View WinButton(std::string title, view::Action action, bool line, bool enabled) {
    // lineLimit(1) and fixedSize keep the title whole on a single line. disabled(!enabled)
    // switches the button off when enabled is false.
    return view::Button(Text(std::move(title)).lineLimit(1), std::move(action), WinButtonStyle(line))
        .fixedSize()
        .disabled(!enabled);
}

view::ButtonStyle SmallButtonStyle(bool line) {
    return [line](const View& label, view::ButtonState s) {
        View body = label.font(12, Weight::Medium)
                        .foreground(line ? ink : white)
                        .padding(view::Edge::Horizontal, 12)
                        .frame(Frame{.height = 26});
        View back = line ? BorderedFill(view::Capsule(), white) : view::Capsule().fill(ink);
        // When pressed, the whole button fades to 0.8 opacity and keeps its colours. The content
        // shape makes the full capsule respond to presses.
        return body.background(back).opacity(s.pressed ? 0.8 : 1.0).contentShape(view::Capsule());
    };
}

View SmallButton(std::string title, view::Action action, bool line) {
    return view::Button(Text(std::move(title)).lineLimit(1), std::move(action), SmallButtonStyle(line)).fixedSize();
}

View UnderlineLink(std::string text, view::Action action) {
    // The plain style adds no pressed look, and the link role tells screen readers what the text
    // is.
    return view::Button(Text(std::move(text)).font(12).color(ink2).underline(), std::move(action),
                        view::PlainButtonStyle())
        .fixedSize()
        .modifier(view::Accessible{.role = view::AccessibleRole::Link});
}

}  // namespace velbrin::ui
