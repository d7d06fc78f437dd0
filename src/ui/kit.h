#pragma once

// The shared pieces every page is built from.

#include <optional>
#include <string>

#include "ui/palette.h"
#include "ui/tokens.h"
#include "view/path.h"
#include "view/view.h"

namespace velbrin::ui {

using view::View;

// A frame for any content: behind it, a continuous-cornered rounded rectangle
// filled `fill` with a 1-point rmLine border inside its edge. Adds no padding.
struct Card {
    Color fill = white;
    double radius = ui::radius::card;
    [[nodiscard]] View operator()(const View& content) const;
};
[[nodiscard]] View card(const View& content, Color fill = white, double radius = ui::radius::card);

// A status word: 11.5-point medium text in statusInk(fill), with no background
// of its own (its caller places it on the fill).
[[nodiscard]] View Tag(std::string text, Color fill = white);

// The heading line of a card: 12-point medium, ink2.
[[nodiscard]] View SectionLabel(std::string text);

// The label of forward buttons: the text, then "→" 4 points after it.
[[nodiscard]] View NextLabel(std::string text, bool arrow = true);

// A tick fitted to a rectangle, left open for the caller to stroke (the
// engine's one check-mark geometry, view::checkMarkPath).
using view::checkMarkPath;
[[nodiscard]] view::Shape CheckMark();

// A shape filled `fill` with a 1-point `border` inside its edge (none: no
// line). On an opaque fill the translucent line is drawn as the colour it
// shows there: the same pixels, without blending at every paint.
[[nodiscard]] View BorderedFill(const view::Shape& shape, Color fill, std::optional<Color> border = rmLine);

// A full-width line, 1 point thick unless told.
[[nodiscard]] View Hairline(Color color = rmLine, double thickness = 1);

}  // namespace velbrin::ui
