#pragma once

// The environment detail page: every item of the environment with its value.

#include <string>

#include "tenant/agent_status.h"
#include "ui/palette.h"
#include "view/view.h"

namespace velbrin::tenant {

struct EnvDetailActions {
    view::Action back;
    view::Action openUserSettings;  // the Users & Groups pane of the system settings
    ui::Color accent;               // the identity's line colour
    std::string systemVersion;      // this Mac's macOS version
};

// `machine` is the machine's name and one-line summary joined with " · ".
[[nodiscard]] view::View envDetail(const AgentStatus& s, const std::string& machine, const EnvDetailActions& actions);

}  // namespace velbrin::tenant
