#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velbrin::sys {

// SHA-256 of the bytes, as 64 lower-case hex digits.
std::string sha256Hex(std::string_view bytes);
// SHA-256 of a file's content, streamed; none when it cannot be read.
std::optional<std::string> sha256HexOfFile(const std::filesystem::path& path);

// Fills `out` from the system's secure random source. Returns false unless
// every byte was filled; callers must not use the buffer then.
[[nodiscard]] bool secureRandom(std::span<std::byte> out);

std::string toHex(std::span<const std::byte> bytes);

}  // namespace velbrin::sys
