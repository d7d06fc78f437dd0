/*
 * Styles window text: WinTitle for the title row, Lead for a paragraph that can start with a
 * spinner, and Fine for small print.
 */
#include "ui/window_widgets.h"
#include "view/text.h"

namespace velbrin::ui {

using view::Frame;
using view::Text;
using view::Weight;

View WinTitle(std::string text) {
    // The title spans the full width and is at least 21 high, even when its text is short.
    return Text(std::move(text))
        .font(15, Weight::Medium)
        .color(ink)
        .frame(Frame{.maxWidth = view::kInfinity, .minHeight = 21, .alignment = view::Alignment::leading});
}

namespace {
// A spinner drawn small enough to sit before a 12-point line.
View leadSpinner() {
    // 0.85 of 11 gives a square of 9.35 points.
    return view::Spinner(view::SpinnerSize::Mini).frame(Frame{.width = 11 * 0.85, .height = 11 * 0.85});
}
}  // namespace

View Lead(std::string text, bool spin) {
    View paragraph = Text(std::move(text)).font(12).color(ink2).lineSpacing(4.8);
    if (!spin) return paragraph;
    // The spinner aligns to the paragraph's first baseline and moves down 1 point. The frame then
    // spreads the row to the full width, keeping it leading.
    return view::HStack(view::VAlign::FirstTextBaseline, 6, {leadSpinner().offset(0, 1), paragraph})
        .frame(Frame{.maxWidth = view::kInfinity, .alignment = view::Alignment::leading});
}

View Fine(std::string text) {
    return Text(std::move(text)).font(11.5).color(ink3).lineSpacing(3);
}

}  // namespace velbrin::ui
