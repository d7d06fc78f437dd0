#pragma once

#include <optional>
#include <vector>

#include "sys/bitmap.h"

namespace velbrin::view {

// The bitmap as PNG, always with the same encoder settings; none when it
// cannot be encoded. Safe on any thread.
[[nodiscard]] std::optional<std::vector<unsigned char>> encodePng(const sys::Bitmap& bitmap);

}  // namespace velbrin::view
