#pragma once

// Property lists (XML or binary) read into JSON values, so callers look at
// them with the same tools as any other outside document.
//
// Mapping: dictionary → object, array → array, string → string, boolean →
// boolean, integer → integer, real → number, data → binary (its bytes),
// date → binary of subtype kDateSubtype (the ISO 8601 UTC text, see
// dateText), UID → integer. Data and dates keep a type of their own, so a
// reader asking for a string never takes one for text. Keys and strings are
// valid UTF-8 (ill-formed bytes become U+FFFD); XML holding a NUL byte, or a
// binary list holding a UTF-16 text with U+0000, is not a property list.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velbrin::sys::plist {

inline constexpr std::uint64_t kDateSubtype = 1;

// The ISO 8601 text of a date read from a property list; none for any other value.
[[nodiscard]] std::optional<std::string> dateText(const nlohmann::json& value);

// None when the bytes are neither form of property list.
[[nodiscard]] std::optional<nlohmann::json> parse(std::string_view bytes);
// None when the file is missing, unreadable, too large or not a property list.
[[nodiscard]] std::optional<nlohmann::json> readFile(const std::filesystem::path& path);

}  // namespace velbrin::sys::plist
