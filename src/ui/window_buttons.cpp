#include "ui/window_widgets.h"
#include "view/text.h"

namespace velbrin::ui {

using view::Frame;
using view::Text;
using view::Weight;

namespace {
constexpr Color kOffFill = hex(0xE9E5DC);
constexpr Color kOffLine = hex(0xC9C4B8);
}  // namespace

view::ButtonStyle WinButtonStyle(bool line) {
    return [line](const View& label, view::ButtonState s) {
        Color text = line ? ink : white;
        Color fill = line ? (s.pressed ? ink.opacity(0.05).over(white) : white) : (s.pressed ? black : ink);
        Color border = rmLine.over(fill);
        if (!s.enabled) {
            text = ink3;
            fill = kOffFill;
            border = kOffLine;
        }
        return label.font(12, Weight::Medium)
            .foreground(text)
            .padding(view::Edge::Horizontal, 18)
            .frame(Frame{.height = 30})
            .background(view::ZStack(
                {view::RoundedRectangle(15).fill(fill), view::RoundedRectangle(15).strokeBorder(border, 1)}))
            .contentShape(view::Capsule());
    };
}

View WinButton(std::string title, view::Action action, bool line, bool enabled) {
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
        View back =
            line ? view::ZStack({view::Capsule().fill(white), view::Capsule().strokeBorder(rmLine.over(white), 1)})
                 : view::Capsule().fill(ink);
        return body.background(back).opacity(s.pressed ? 0.8 : 1.0).contentShape(view::Capsule());
    };
}

View SmallButton(std::string title, view::Action action, bool line) {
    return view::Button(Text(std::move(title)).lineLimit(1), std::move(action), SmallButtonStyle(line)).fixedSize();
}

View UnderlineLink(std::string text, view::Action action) {
    return view::Button(Text(std::move(text)).font(12).color(ink2).underline(), std::move(action),
                        view::PlainButtonStyle())
        .fixedSize();
}

}  // namespace velbrin::ui
