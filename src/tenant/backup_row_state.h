#pragma once

#include <optional>
#include <string_view>

#include "tenant/agent_status.h"
#include "tenant/backup_item.h"

namespace velbrin::tenant {

// The one situation of the migration backup that the backup row and the
// backup window show, decided from the agent's mount record and a backup
// found on the tenant's disk. First matching case wins (see `of`).
struct BackupRowState {
    enum Key { paused, held, checking, run, need, noconn, fail, first, on, migdone, found, off };

    Key key = off;

    [[nodiscard]] static BackupRowState of(const std::optional<AgentStatus::LocalMount>& localMount,
                                           const std::optional<BackupItem>& found);
    // The case's name as the status output writes it: "paused", "run", "off"...
    [[nodiscard]] std::string_view name() const;

    bool operator==(const BackupRowState&) const = default;
    bool operator==(Key k) const { return key == k; }
};

}  // namespace velbrin::tenant
