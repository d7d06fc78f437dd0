#pragma once

// The row of links at the foot of the tenant panel.

#include "view/view.h"

namespace velbrin::tenant {

struct LinkActions {
    view::Action openTerms;  // origin + /terms
    view::Action openMe;     // origin + /me
};

// "使用规则" and "我的租用" while rented, then "遇到问题", as equal-width pills.
[[nodiscard]] view::View panelLinks(bool rented, const LinkActions& actions);

}  // namespace velbrin::tenant
