#pragma once

#include <string>
#include <vector>

#include "owner/app_state.h"
#include "view/view.h"

namespace velbrin::owner {

// The page of a Mac that is not bound yet: the machine card, the QR code of a
// bind session (or what stands in for it in each phase) and the three steps.
// Coming on screen starts a bind session; leaving it stops polling.
[[nodiscard]] view::View BindPage(AppState& state, const Env& env);

// The three steps of binding, `now` being the current one (1-based).
[[nodiscard]] std::vector<std::string> defaultBindStepNames();
[[nodiscard]] view::View BindSteps(int now, const std::vector<std::string>& names = defaultBindStepNames());

// A phone with a tick and three dots that take turns: the code was scanned.
[[nodiscard]] view::View WaitingPhone();

// Whether the text reads as a URL at all (a scheme, then something without spaces).
[[nodiscard]] bool looksLikeUrl(const std::string& text);

}  // namespace velbrin::owner
