#pragma once

// The small pieces the tenant cards and the tool windows are built from.

#include <string>
#include <vector>

#include "ui/palette.h"
#include "view/view.h"

namespace velbrin::ui {

using view::View;

// A card as wide as its panel: `content` stacked leading with no spacing,
// inset 10 top, 12 leading, 11 bottom, 12 trailing, in a Card of radius 14.
[[nodiscard]] View PanelCard(Color fill, std::vector<View> content);

// The top row of a card: its SectionLabel, flexible space, then `trailing`.
[[nodiscard]] View CardTop(std::string label, const View& trailing = {});

// A status word in statusInk(fill), medium, at `size` points; no background.
[[nodiscard]] View Pill(std::string text, Color fill, double size);

// A capsule track of full width in `track`, with a `color` capsule over it
// covering `frac` (clamped to 0..1) of the width.
[[nodiscard]] View ThinBar(double frac, Color color, Color track, double height);

}  // namespace velbrin::ui
