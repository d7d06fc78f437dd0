#pragma once

// The client of the local agent, the platform's background service on this
// Mac. Each call is one request; an unreachable agent, a time-out or a body
// that is not a JSON object gives no result. The HTTP status is never read:
// callers judge success by keys of the answer.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "async/task.h"
#include "sys/env.h"
#include "tenant/agent_status.h"

namespace velbrin::tenant {

struct LocalAgent {
    // GET status (5 s); none unless the body decodes as a status document.
    static async::Task<std::optional<AgentStatus>> status(const Env& env);
    // GET base/path; the answer when it is a JSON object.
    static async::Task<std::optional<nlohmann::json>> get(const Env& env, std::string path, double timeoutSeconds = 20);
    // POST base/path with `body` as compact JSON; the answer when it is a JSON object.
    static async::Task<std::optional<nlohmann::json>> post(const Env& env, std::string path,
                                                           nlohmann::json body = nlohmann::json::object(),
                                                           double timeoutSeconds = 30);

    // base + "/" + path, whatever slashes either side brings.
    [[nodiscard]] static std::string url(const Env& env, const std::string& path);
};

}  // namespace velbrin::tenant
