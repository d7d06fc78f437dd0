#pragma once

// The resources card: this Mac's CPU, memory and disk use as three bars.

#include <string>

#include "tenant/resources.h"
#include "view/view.h"

namespace velbrin::tenant {

// The three fractions the card shows; 0 where a total is 0. Not clamped:
// the bar is full past 1 while the figure tells the real share.
struct ResourceShares {
    double cpu = 0;
    double memory = 0;
    double disk = 0;
    [[nodiscard]] static ResourceShares of(const Resources& r);
};

// "%.0f%%" of the fraction: "42%", "103%".
[[nodiscard]] std::string percentText(double fraction);

// `spec` is the machine's name and one-line summary.
[[nodiscard]] view::View resourcesCard(const Resources& r, const std::string& spec);

}  // namespace velbrin::tenant
