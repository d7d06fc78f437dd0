#pragma once

#include <functional>
#include <string>
#include <vector>

#include "async/task.h"
#include "sys/env.h"

namespace velbrin::tenant {
class TenantModel;
}

namespace velbrin::app {

// Whether the URL is of our scheme "velbrin" with the host "verified", both
// compared exactly (a query or path after the host does not matter).
[[nodiscard]] bool isVerifiedUrl(const std::string& url);

// URLs handed to the program: the first velbrin://verified stops the scan and
// runs `followUp` once; nothing else has any effect. Returns whether it ran.
bool handleOpenUrls(const std::vector<std::string>& urls, const std::function<void()>& followUp);

// What a velbrin://verified asks for: the agent refreshes, then the tenant
// state does. A failed agent call does not stop the tenant refresh.
async::Task<void> verifiedFollowUp(const Env& env, tenant::TenantModel& model);

}  // namespace velbrin::app
