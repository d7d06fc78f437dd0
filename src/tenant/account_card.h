#pragma once

// The account card: who rents this Mac, and the Apple-account verification
// the platform asks for.

#include <string>

#include "async/clock.h"
#include "tenant/agent_status.h"
#include "tenant/tenant_model.h"
#include "view/view.h"

namespace velbrin::tenant {

struct AccountActions {
    view::Action startVerify;
    view::Action openAccountSettings;  // the Apple Account pane of the system settings
    std::string loginName;             // the user running the program
};

// One of the four faces; a pending face with a deadline redraws itself on
// the minute the time left changes.
[[nodiscard]] view::View AccountCard(const AgentStatus::Rental& r, const TenantModel& model,
                                     const AccountActions& actions);

}  // namespace velbrin::tenant
