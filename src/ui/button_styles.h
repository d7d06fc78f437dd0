#pragma once

// Button looks. The button supplies the label and the action; the style
// supplies everything else, from the pressed and enabled state. A look is a
// small value: vary a field to get a variant, and pass the value wherever a
// view::ButtonStyle is taken (`Button("续租", open, ui::FilledButton{...})`).

#include <optional>

#include "ui/palette.h"
#include "ui/tokens.h"
#include "view/controls.h"

namespace velbrin::ui {

// The colours of a button in one state.
struct ButtonColors {
    Color label = white;
    Color fill = ink;
    std::optional<Color> border;  // a 1-point line inside the edge; none draws no line
};

// A label on a filled capsule or rounded rectangle: the look every button of
// the program shares, varied by its fields.
struct FilledButton {
    view::FontSpec font = font::bodyMedium;
    std::optional<double> height = 30;  // none: the label's height plus `insets`
    std::optional<double> radius;       // none: a capsule
    view::Insets insets;                // around the label
    bool fullWidth = false;             // the label spans the width on offer
    view::HAlign labelAlignment = view::HAlign::Center;
    bool underline = false;
    ButtonColors normal;
    std::optional<Color> pressedFill;      // none: the fill does not change
    double pressedOpacity = 1;             // of the background while pressed
    double pressedDrop = 0;                // points the pressed button moves down
    std::optional<ButtonColors> disabled;  // none: no disabled look of its own

    [[nodiscard]] view::View operator()(const view::View& label, view::ButtonState s) const;
};

// A small yellow pill that leads somewhere ("去开通 ↗"); no disabled look.
[[nodiscard]] FilledButton goButton();
// The main forward action of a card: full width, 30 high, on an ink capsule.
[[nodiscard]] FilledButton primaryButton();
// The secondary action beside a primary one ("取消"); no disabled look.
[[nodiscard]] FilledButton lineButton();

[[nodiscard]] view::ButtonStyle GoButtonStyle();
[[nodiscard]] view::ButtonStyle PrimaryButtonStyle();
[[nodiscard]] view::ButtonStyle LineButtonStyle();

}  // namespace velbrin::ui
