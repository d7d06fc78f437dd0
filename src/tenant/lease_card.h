#pragma once

// The lease card: how long the lease has left, its price, and renewal.

#include "async/clock.h"
#include "tenant/agent_status.h"
#include "view/view.h"

namespace velbrin::tenant {

// Redraws itself on the minute the remaining time changes.
[[nodiscard]] view::View LeaseCard(const AgentStatus::Rental& r, view::Action openRenew);
// The card as it reads at `now`.
[[nodiscard]] view::View leaseCardAt(const AgentStatus::Rental& r, async::WallTime now, const view::Action& openRenew);

}  // namespace velbrin::tenant
