#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "sys/env.h"

namespace velbrin::owner {

// The secret this device proves itself with, kept in one small file of the
// user's data folder. Nothing is held in memory: every load reads the file.
struct DeviceCredential {
    // <data folder>/Velbrin/device-credential
    [[nodiscard]] static std::filesystem::path file(const Env& env);

    // 43 characters of URL-safe Base64 over 32 secure random bytes. None when
    // the system's random source does not fill every byte: a secret is never
    // formed from bytes it did not deliver (the bind attempt then fails).
    [[nodiscard]] static std::optional<std::string> newSecret();

    // SHA-256 of the secret's UTF-8 bytes, 64 lower-case hex digits.
    [[nodiscard]] static std::string hash(std::string_view secret);

    // The stored secret with surrounding white space trimmed; none when the
    // file is missing, unreadable, not UTF-8, or blank.
    [[nodiscard]] static std::optional<std::string> load(const Env& env);

    // Replaces the stored secret atomically, readable by the owner only, in a
    // folder only the owner can enter. False when it could not be stored (the
    // old file, if any, is then left as it was and no partial file stays).
    static bool save(const Env& env, std::string_view secret);

    // Removes the file; a missing file is not an error.
    static void remove(const Env& env);
};

// Base64 with the URL-safe alphabet and no padding.
[[nodiscard]] std::string base64Url(std::string_view bytes);

// Trims Unicode white space (spaces, tabs, line ends, no-break and other
// separators) from both ends of valid UTF-8 text.
[[nodiscard]] std::string trimUnicodeSpace(std::string_view text);

}  // namespace velbrin::owner
