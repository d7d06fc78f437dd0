#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "async/clock.h"

namespace velbrin::tenant {

// One migration backup found on the tenant's shared disk, identified by `serial`.
struct BackupItem {
    std::string serial;
    std::string computerName;
    std::optional<std::string> model;  // only marketing names ("Mac mini"), never bare identifiers
    async::WallTime latest{};          // `latest`, else `createdAt`, else the distant past
    std::optional<std::int64_t> sizeBytes;
    std::optional<std::string> osVersion;
    bool verified = false;
    bool current = false;  // the backup of this very Mac

    bool operator==(const BackupItem&) const = default;

    // None without a string `serial` and `computerName`; every other key is lenient.
    [[nodiscard]] static std::optional<BackupItem> read(const nlohmann::json& object);
    // `computerName` without a leading "velbrin ".
    [[nodiscard]] std::string shortName() const;
    [[nodiscard]] nlohmann::json toJson() const;
};

}  // namespace velbrin::tenant
