#pragma once

#include <functional>
#include <string>

#include "view/view.h"

namespace velbrin::tenant {
class TenantModel;
}

namespace velbrin::windows {

// The local-mount window: the state of the tenant's shared disk, its facts,
// the route, and what to do when it is slow or unreachable. Refreshes the
// tenant model every 3 seconds while shown.
[[nodiscard]] view::View MountWindowView(tenant::TenantModel& model,
                                         std::function<void(const std::string&)> openWeb = {});

}  // namespace velbrin::windows
