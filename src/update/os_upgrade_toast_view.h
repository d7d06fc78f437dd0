#pragma once

#include "async/clock.h"
#include "update/os_upgrade.h"
#include "view/view.h"

namespace velbrin::update {

inline constexpr double kToastWidth = 440;

// The toast as it reads at `now`: the product's glyph, what will happen and
// when, and the time left (or a spinner once the deadline has passed), on a
// white, nearly opaque rounded card.
[[nodiscard]] view::View OSUpgradeToastContent(const OSUpgrade& upgrade, async::WallTime now);

// The same, rebuilt every second.
[[nodiscard]] view::View OSUpgradeToastView(const OSUpgrade& upgrade);

}  // namespace velbrin::update
