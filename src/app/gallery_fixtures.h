#pragma once

// The made-up agent status and backups the gallery's tool situations show,
// written out as JSON text and read back by the program's own decoders, so
// each picture shows what the same answer from a real agent would.

#include <optional>
#include <string>
#include <vector>

#include "async/clock.h"
#include "tenant/agent_status.h"
#include "tenant/backup_item.h"

namespace velbrin::app::gallery {

// Today at 03:12 and at 15:43, local time.
struct GalleryTimes {
    async::WallTime now;
    async::WallTime t1;
    async::WallTime t2;
    [[nodiscard]] static GalleryTimes at(async::WallTime now);
};

// The status document with the named mount fixture ("on", "idle", ...) as
// its `localMount`, as JSON text. `envWarn` reports the platform down and the
// LAN isolation off.
[[nodiscard]] std::string mockStatusJson(const GalleryTimes& times, const std::string& mount, bool envWarn = false);
// The same, decoded; none when it does not decode.
[[nodiscard]] std::optional<tenant::AgentStatus> mockStatus(const GalleryTimes& times, const std::string& mount,
                                                            bool envWarn = false);

// The named backups ("K0GY", "H7QX", "C02X", "C02X-newer"), in the given
// order; one that does not convert is left out.
[[nodiscard]] std::vector<tenant::BackupItem> backupItems(const GalleryTimes& times,
                                                          const std::vector<std::string>& names);

}  // namespace velbrin::app::gallery
