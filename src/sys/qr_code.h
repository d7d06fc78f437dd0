#pragma once

#include <optional>
#include <string_view>

#include "sys/bitmap.h"

namespace velbrin::sys {

// A QR code of the text's UTF-8 bytes (byte mode, error-correction level M),
// opaque black modules on white, each module `moduleSize` by `moduleSize`
// pixels with hard edges, and a quiet border one module wide. None when the
// text does not fit a QR code or the encoder fails.
[[nodiscard]] std::optional<Bitmap> encodeQrCode(std::string_view text, int moduleSize = 12);

}  // namespace velbrin::sys
