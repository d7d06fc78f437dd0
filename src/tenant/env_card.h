#pragma once

// The environment card: what is wrong with the rented Mac's environment, if anything.

#include <string>
#include <vector>

#include "tenant/agent_status.h"
#include "ui/palette.h"
#include "view/view.h"

namespace velbrin::tenant {

struct EnvCard {
    // The alert texts, in order: platform link, LAN isolation, speed caps, device management.
    [[nodiscard]] static std::vector<std::string> alertTexts(const AgentStatus& s, bool lanOn);
    // LAN isolation counts as on only when the document says so.
    [[nodiscard]] static bool lanOn(const AgentStatus& s) { return s.lan && s.lan->on; }
};

// `accent` underlines "更多 ›"; `more` shows the detail page.
[[nodiscard]] view::View envCard(const AgentStatus& s, ui::Color accent, view::Action more);

}  // namespace velbrin::tenant
