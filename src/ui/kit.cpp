/*
 * Builds the shared page pieces. Card and card put content in front of a BorderedFill. Tag,
 * SectionLabel and NextLabel style text with the palette and the type tokens.
 */
#include "ui/kit.h"

#include "view/accessible.h"
#include "view/text.h"

namespace velbrin::ui {

using view::RoundedRectangle;
using view::Text;

View Card::operator()(const View& content) const {
    return content.background(BorderedFill(RoundedRectangle(radius), fill));
}

View card(const View& content, Color fill, double r) {
    return Card{fill, r}(content);
}

// The text colour comes from the fill through statusInk, so a tag meant for rmGreen reads okInk.
// The fill itself is still the caller's to draw.
View Tag(std::string text, Color fill) {
    return Text(std::move(text))
        .font(font::fineMedium)
        .color(statusInk(fill))
        .modifier(view::Accessible{.role = view::AccessibleRole::Tag});
}

View SectionLabel(std::string text) {
    return Text(std::move(text)).font(font::bodyMedium).color(ink2);
}

// The arrow is added only when arrow is set, and it is hidden from screen readers, so only the
// text is read out.
View NextLabel(std::string text, bool arrow) {
    return view::HStack(
        view::VAlign::Center, space::s,
        {Text(std::move(text)), view::when(arrow, Text("→").modifier(view::Accessible{.hidden = true}))});
}

view::Shape CheckMark() {
    return view::Shape::custom(view::checkMarkPath);
}

View BorderedFill(const view::Shape& shape, Color fill, std::optional<Color> border) {
    if (!border) return shape.fill(fill);
    // On an opaque fill the translucent border is composited once, here. On a translucent fill the
    // raw border is kept, because the colour it shows depends on what lies behind it.
    const Color line = fill.isOpaque() ? border->over(fill) : *border;
    return view::ZStack({shape.fill(fill), shape.strokeBorder(line, 1)});
}

View Hairline(Color color, double thickness) {
    return view::Fill(color).frame(view::Frame{.maxWidth = view::kInfinity, .height = thickness});
}

}  // namespace velbrin::ui
