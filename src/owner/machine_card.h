#pragma once

#include <string>

#include "view/path.h"
#include "view/view.h"

namespace velbrin::owner {

// The card that heads the bind page and the add-host pages: the Mac's
// picture, the caller's title over the spec line, the caller's trailing view,
// on a light blue card.
[[nodiscard]] view::View MachineCard(std::string subtitle, const view::View& title, const view::View& trailing);

// A horizontal rule through the middle of whatever rectangle it is given.
[[nodiscard]] view::Shape Line();

}  // namespace velbrin::owner
