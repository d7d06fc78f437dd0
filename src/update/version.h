#pragma once

#include <string_view>

namespace velbrin::update {

// Whether version `a` is newer than `b`. Versions are dot-separated numbers;
// empty components are skipped, a component that is not a decimal number
// counts as 0 and a missing one as 0, so 1.2 and 1.2.0 are the same version.
[[nodiscard]] bool newer(std::string_view a, std::string_view than);

// Orders two texts the way a numeric string comparison does: runs of digits
// compare by their value (14.9 < 14.10), everything else character by
// character, and a text that is a prefix of the other sorts first
// (15 < 15.0 < 15.0.1). Negative, zero or positive like strcmp.
[[nodiscard]] int compareNumeric(std::string_view a, std::string_view b);

}  // namespace velbrin::update
