#pragma once

#include <QColor>

#include <algorithm>

#include "view/color.h"

namespace velbrin::view {

// The one conversion from a view colour to Qt's; channels outside 0..1 are clamped.
[[nodiscard]] inline QColor toQColor(const Color& c) {
    return QColor::fromRgbF(
        static_cast<float>(std::clamp(c.red, 0.0, 1.0)), static_cast<float>(std::clamp(c.green, 0.0, 1.0)),
        static_cast<float>(std::clamp(c.blue, 0.0, 1.0)), static_cast<float>(std::clamp(c.alpha, 0.0, 1.0)));
}

}  // namespace velbrin::view
