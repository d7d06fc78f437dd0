/*
 * Draws FilledButton, a configurable filled-button style, and defines three presets that are
 * exposed as view button styles. The press and enabled state picks the colours, fill, opacity and
 * offset, and optional font, underline, width, padding and height decorate the label. The shape is
 * a rounded rectangle when a radius is set and a capsule otherwise, while the hit area is always a
 * capsule.
 */
#include "ui/button_styles.h"

#include "ui/kit.h"

namespace velbrin::ui {

using view::Frame;
using view::View;

View FilledButton::operator()(const View& label, view::ButtonState s) const {
    // Without disabled colours, a disabled button keeps its normal colours.
    const ButtonColors& c = (!s.enabled && disabled) ? *disabled : normal;
    // A disabled button still looks pressed when it has no disabled colours. With disabled
    // colours, the press effects are suppressed.
    const bool pressed = s.pressed && (s.enabled || !disabled);
    const Color fill = pressed && pressedFill ? *pressedFill : c.fill;
    const view::Shape shape = radius ? view::RoundedRectangle(*radius) : view::Capsule();

    View body = label.font(font).foreground(c.label);
    if (underline) body = body.underline(true);
    if (fullWidth) {
        body = body.frame(Frame{.maxWidth = view::kInfinity, .alignment = {labelAlignment, view::VAlign::Center}});
    }
    if (insets != view::Insets{}) body = body.padding(insets);
    if (height) body = body.frame(Frame{.height = *height});
    View back = BorderedFill(shape, fill, c.border);
    if (pressed && pressedOpacity < 1) back = back.opacity(pressedOpacity);
    body = body.background(back).contentShape(view::Capsule());
    // The pressed drop shifts the whole button down by that many points, 1 for the primary button.
    return pressed && pressedDrop != 0 ? body.offset(0, pressedDrop) : body;
}

// No fixed height, with an underlined label on yellow; pressing only fades the background to 0.7.
FilledButton goButton() {
    return {.font = font::body,
            .height = std::nullopt,
            .insets = inset::goButton,
            .underline = true,
            .normal = {.label = ink, .fill = rmYellow},
            .pressedOpacity = 0.7};
}

// Full width with a leading label, white on ink. Pressing turns it black and drops it by 1, and
// disabled it shows muted colours.
FilledButton primaryButton() {
    return {.insets = inset::primaryLabel,
            .fullWidth = true,
            .labelAlignment = view::HAlign::Leading,
            .normal = {.label = white, .fill = ink},
            .pressedFill = black,
            .pressedDrop = 1,
            .disabled = ButtonColors{.label = ink3, .fill = ink.opacity(0.08)}};
}

// A bordered white button with a fixed corner radius, so not a capsule. Pressing fills it with
// butter.
FilledButton lineButton() {
    return {.radius = radius::button,
            .fullWidth = true,
            .normal = {.label = rmText, .fill = white, .border = rmLine},
            .pressedFill = rmButter};
}

view::ButtonStyle GoButtonStyle() {
    return goButton();
}
view::ButtonStyle PrimaryButtonStyle() {
    return primaryButton();
}
view::ButtonStyle LineButtonStyle() {
    return lineButton();
}

}  // namespace velbrin::ui
