#include "ui/kit.h"

#include "view/text.h"

namespace velbrin::ui {

using view::RoundedRectangle;
using view::Text;

View Card::operator()(const View& content) const {
    // The hairline lies wholly on the opaque fill, so it can be drawn as the
    // colour it shows there: the same pixels, without blending a translucent
    // outline at every paint.
    const Color line = fill.isOpaque() ? rmLine.over(fill) : rmLine;
    return content.background(
        view::ZStack({RoundedRectangle(radius).fill(fill), RoundedRectangle(radius).strokeBorder(line, 1)}));
}

View card(const View& content, Color fill, double radius) {
    return Card{fill, radius}(content);
}

View Tag(std::string text, Color fill) {
    return Text(std::move(text)).font(11.5, view::Weight::Medium).color(statusInk(fill));
}

View SectionLabel(std::string text) {
    return Text(std::move(text)).font(12, view::Weight::Medium).color(ink2);
}

View NextLabel(std::string text, bool arrow) {
    return view::HStack(view::VAlign::Center, 4, {Text(std::move(text)), view::when(arrow, Text("→"))});
}

view::Path checkMarkPath(const view::Rect& r) {
    view::Path p;
    const double w = r.width, h = r.height;
    p.moveTo({r.minX() + 0.20 * w, r.midY()});
    p.lineTo({r.minX() + 0.42 * w, r.maxY() - 0.22 * h});
    p.lineTo({r.maxX() - 0.16 * w, r.minY() + 0.24 * h});
    return p;
}

view::Shape CheckMark() {
    return view::Shape::custom(checkMarkPath);
}

}  // namespace velbrin::ui
