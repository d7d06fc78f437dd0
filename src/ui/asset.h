#pragma once

#include <string>

#include "view/image.h"

namespace velbrin::ui {

// The program's pictures. Each is read and decoded once, on first use, and
// kept for the life of the process; a missing or broken one is none (never an
// error), and callers draw without it.
struct Asset {
    [[nodiscard]] static view::ImageRef lockup();   // the word mark of the panel header
    [[nodiscard]] static view::ImageRef macMini();  // the machine card's picture
    [[nodiscard]] static view::ImageRef symbol();   // the product's glyph (menu bar, QR centre, toast)
    // Any resource by name, without its ".svg" extension.
    [[nodiscard]] static view::ImageRef image(const std::string& name);
};

}  // namespace velbrin::ui
