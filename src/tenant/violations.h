#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sys/env.h"
#include "tenant/agent_status.h"

namespace velbrin::tenant {

struct Violations {
    // Title and body of the notice for a violation, or none when the tenant
    // is not told about it.
    [[nodiscard]] static std::optional<std::pair<std::string, std::string>> text(const AgentStatus::Violation& v);
};

// Posts one notice per violation not seen before. The handled identifiers
// persist under "notifiedViolations", so a restart repeats nothing; a
// violation older than an hour when first seen is recorded without a notice.
// One document posts at most `maxNoticesPerRefresh` notices; further new
// violations in it are recorded as handled without one, so a flood of them
// (a broken or hostile agent) cannot bury the desktop in notices.
struct ViolationAlerts {
    static constexpr const char* defaultsKey = "notifiedViolations";
    static constexpr int maxNoticesPerRefresh = 3;
    static void notify(const Env& env, const std::vector<AgentStatus::Violation>& violations);
};

}  // namespace velbrin::tenant
