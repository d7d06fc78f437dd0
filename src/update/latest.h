#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velbrin::update {

// The update feed document.
struct Latest {
    std::string version;
    std::optional<std::string> pkg;        // absolute URL of the installer package
    std::optional<std::string> pkgSha256;  // hex digest of the package, either case

    bool operator==(const Latest&) const = default;
};

// Reads the feed; none when it is not a JSON object, lacks `version`, or a
// known key has the wrong type.
[[nodiscard]] std::optional<Latest> decodeLatest(std::string_view body);

// Whether a feed's version is one the program offers and installs: made of
// [0-9A-Za-z.+-] only, and not empty. Any other sign could reach the file
// name or the package tool's output, which name the package after it.
[[nodiscard]] bool isValidVersion(std::string_view version);

// "Velbrin-<version>.pkg", or none when the version is not valid.
[[nodiscard]] std::optional<std::string> packageFileName(const std::string& version);

// Whether the package tool's output accepts the package: the first
// certificate of its chain (the signer's own) must be the installer identity,
// and one of the tool's status lines must report notarization; the first line,
// which names the package file, counts for neither. An empty identity accepts
// nothing, and neither does output with undecodable bytes.
[[nodiscard]] bool signatureAccepted(std::string_view toolOutput, std::string_view installerIdentity);

}  // namespace velbrin::update
