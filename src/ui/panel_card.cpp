/*
 * Builds the small card pieces. PanelCard pads stacked content into a full-width card, CardTop and
 * Pill style its header and status words, and ThinBar draws a progress capsule whose fraction is
 * clamped.
 */
#include "ui/panel_card.h"

#include <algorithm>

#include "ui/kit.h"
#include "view/accessible.h"
#include "view/text.h"

namespace velbrin::ui {

using view::Alignment;
using view::HAlign;
using view::Path;
using view::Rect;
using view::Shape;
using view::Text;

// The frame stretches the padded stack to the width on offer and keeps the content leading. card
// then draws the fill behind it at radius 14.
View PanelCard(Color fill, std::vector<View> content) {
    return card(view::VStack(HAlign::Leading, 0, std::move(content))
                    .padding({10, 12, 11, 12})
                    .frame({.maxWidth = view::kInfinity, .alignment = Alignment::leading}),
                fill, 14);
}

View CardTop(std::string label, const View& trailing) {
    return view::HStack(view::VAlign::Center, 0, {SectionLabel(std::move(label)), view::Spacer(), trailing});
}

View Pill(std::string text, Color fill, double size) {
    return Text(std::move(text)).font(size, view::Weight::Medium).color(statusInk(fill));
}

View ThinBar(double frac, Color color, Color track, double height) {
    // Clamping keeps the fill inside the track and the reported value within 0..1. A frac of 1.4
    // draws full, and -0.2 draws nothing.
    const double share = std::clamp(frac, 0.0, 1.0);
    // The share is drawn in the rectangle the bar is given, so the bar needs
    // no measuring of its own.
    const Shape filled = Shape::custom([share](const Rect& r) {
        Path p;
        // A zero share adds no path, so only the track shows. A radius of half the height rounds
        // the ends: a 200 by 4 rectangle with share 0.25 gives a 50-wide part with radius 2.
        if (share > 0) p.addRoundedRect({r.x, r.y, r.width * share, r.height}, r.height / 2, false);
        return p;
    });
    // The track is below the fill in the ZStack, and screen readers get the same clamped share as
    // the bar's value.
    return view::ZStack({view::Capsule().fill(track), filled.fill(color)})
        .frame({.maxWidth = view::kInfinity, .height = height})
        .modifier(view::Accessible{.role = view::AccessibleRole::ProgressBar, .value = share});
}

}  // namespace velbrin::ui
