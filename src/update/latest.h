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

// "Velbrin-<version>.pkg", or none when the version could make that name
// reach outside the folder it is joined to (a separator, "..", a NUL).
[[nodiscard]] std::optional<std::string> packageFileName(const std::string& version);

// Whether the package tool's output accepts the package: it must name the
// installer identity and report notarization. An empty identity accepts nothing,
// and neither does output with undecodable bytes.
[[nodiscard]] bool signatureAccepted(std::string_view toolOutput, std::string_view installerIdentity);

}  // namespace velbrin::update
