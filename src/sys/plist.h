#pragma once

// Property lists (XML or binary) read into JSON values, so callers look at
// them with the same tools as any other outside document.
//
// Mapping: dictionary → object, array → array, string → string, boolean →
// boolean, integer → integer, real → number, date → ISO 8601 UTC string,
// data → base64 string, UID → integer.

#include <filesystem>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velbrin::sys::plist {

// None when the bytes are neither form of property list.
[[nodiscard]] std::optional<nlohmann::json> parse(std::string_view bytes);
// None when the file is missing, unreadable, too large or not a property list.
[[nodiscard]] std::optional<nlohmann::json> readFile(const std::filesystem::path& path);

}  // namespace velbrin::sys::plist
