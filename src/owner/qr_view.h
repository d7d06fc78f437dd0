#pragma once

#include <string>

#include "view/view.h"

namespace velbrin::owner {

// A 156-point white tile holding the QR code of `text` with sharp modules and,
// when the artwork exists, the product's symbol on a small tile in its centre.
// The tile stays empty when the text cannot be encoded.
[[nodiscard]] view::View QRView(const std::string& text);

}  // namespace velbrin::owner
