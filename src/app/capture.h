#pragma once

// Support: the open panel as a picture and as text, for anyone who needs to
// see what a given situation looks like without a desktop.

#include <string>
#include <vector>

#include "view/host.h"
#include "view/tree.h"

namespace velbrin::app {

// The tree's visible texts in reading order: top to bottom, and left to
// right within a line (texts whose boxes share a line are one line).
[[nodiscard]] std::vector<std::string> textsInReadingOrder(const view::Tree& tree);

// After `waitSeconds` writes the host's current panel to `pngPath` (two
// pixels per point, over `background`) and its texts, one a line, to the same
// path ending in ".txt" instead of ".png" (or with ".txt" added), then ends
// the event loop with exit status 0. A file that cannot be written is
// reported on standard error; the exit status stays 0.
void captureAfter(view::ViewHost& host, std::string pngPath, double waitSeconds, view::Color background);

// Where the texts go for `pngPath`.
[[nodiscard]] std::string captureTextPath(const std::string& pngPath);

}  // namespace velbrin::app
