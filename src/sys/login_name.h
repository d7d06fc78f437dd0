#pragma once

#include <string>

namespace velbrin::sys {

// The short login name of the user running the program ("" when unknown).
[[nodiscard]] std::string loginName();

}  // namespace velbrin::sys
