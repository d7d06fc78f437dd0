#pragma once

#include <functional>
#include <string>

#include "view/view.h"
#include "windows/diag_flow.h"

namespace velbrin::windows {

struct DiagWindowContext {
    DiagFlow& flow;
    std::function<void()> close;
    // Opens a page of the platform's web origin; the process's browser when unset.
    std::function<void(const std::string&)> openWeb = {};
};

// The diagnostics window for each stage of the send.
[[nodiscard]] view::View DiagWindowView(const DiagWindowContext& ctx);

}  // namespace velbrin::windows
