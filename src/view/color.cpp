/*
 * Packs colours into 8-bit ARGB words, clamping each channel to 0…1 first, and spaces gradient
 * stops evenly.
 */
#include "view/color.h"

#include <algorithm>
#include <cmath>

namespace velbrin::view {

namespace {
std::uint32_t channel(double v) {
    return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}
}  // namespace

std::uint32_t Color::argb() const {
    return (channel(alpha) << 24) | (channel(red) << 16) | (channel(green) << 8) | channel(blue);
}

LinearGradient LinearGradient::even(std::vector<Color> colors, UnitPoint start, UnitPoint end) {
    LinearGradient g;
    g.start = start;
    g.end = end;
    const auto n = colors.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Three colours get stops 0, 0.5 and 1; a lone colour sits at 0, which also avoids
        // dividing by zero.
        g.stops.push_back({colors[i], n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0.0});
    }
    return g;
}

}  // namespace velbrin::view
