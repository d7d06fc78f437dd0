#pragma once

// The shared pieces every page is built from.

#include <string>

#include "ui/palette.h"
#include "view/path.h"
#include "view/view.h"

namespace velbrin::ui {

using view::View;

// A frame for any content: behind it, a continuous-cornered rounded rectangle
// filled `fill` with a 1-point rmLine border inside its edge. Adds no padding.
struct Card {
    Color fill = white;
    double radius = 16;
    [[nodiscard]] View operator()(const View& content) const;
};
[[nodiscard]] View card(const View& content, Color fill = white, double radius = 16);

// A status word: 11.5-point medium text in statusInk(fill), with no background
// of its own (its caller places it on the fill).
[[nodiscard]] View Tag(std::string text, Color fill = white);

// The heading line of a card: 12-point medium, ink2.
[[nodiscard]] View SectionLabel(std::string text);

// The label of forward buttons: the text, then "→" 4 points after it.
[[nodiscard]] View NextLabel(std::string text, bool arrow = true);

// A tick fitted to a rectangle, left open for the caller to stroke.
[[nodiscard]] view::Path checkMarkPath(const view::Rect& r);
[[nodiscard]] view::Shape CheckMark();

}  // namespace velbrin::ui
