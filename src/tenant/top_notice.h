#pragma once

// The yellow notice strip at the top of the tenant panel.

#include <optional>
#include <string>

#include "tenant/agent_status.h"
#include "view/view.h"

namespace velbrin::tenant {

// The notice for a status document, first match wins: the coming
// disconnect, the pause, the grace period; none otherwise.
[[nodiscard]] std::optional<std::string> topNoticeText(const AgentStatus& s);

// The text with a word joiner (U+2060) before every character after a
// full-width "（" up to and including its "）", so the parenthesis never
// breaks across lines.
[[nodiscard]] std::string keepParenthesesTogether(const std::string& text);

// The strip; with `renew`, a "续租 ↗" link after the text.
[[nodiscard]] view::View TopNotice(const std::string& text, bool renew, view::Action openRenew);

}  // namespace velbrin::tenant
