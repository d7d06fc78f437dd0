#pragma once

#include <string>
#include <string_view>

namespace velbrin::sys {

// Returns `bytes` as valid UTF-8: every ill-formed sequence (its maximal
// subpart) becomes U+FFFD.
std::string repairUtf8(std::string_view bytes);

[[nodiscard]] bool isValidUtf8(std::string_view bytes);

}  // namespace velbrin::sys
