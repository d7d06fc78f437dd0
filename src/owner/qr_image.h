#pragma once

#include <optional>
#include <string_view>

#include "sys/bitmap.h"

namespace velbrin::owner {

// The bind link as a QR code: level M over the UTF-8 bytes, 12 by 12 pixels
// per module, hard edges (draw it without interpolation). None when the text
// cannot be encoded; the view then leaves its box empty.
[[nodiscard]] std::optional<sys::Bitmap> makeQR(std::string_view text);

}  // namespace velbrin::owner
