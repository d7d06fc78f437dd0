#pragma once

#include "view/view.h"

namespace velbrin::app {

// What the panel shows for a managed Mac.
[[nodiscard]] view::View tenantPlace();

}  // namespace velbrin::app
