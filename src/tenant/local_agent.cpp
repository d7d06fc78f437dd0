#include "tenant/local_agent.h"

#include "sys/http.h"
#include "sys/json_read.h"

namespace velbrin::tenant {

namespace {

constexpr double kStatusTimeoutSeconds = 5;

// The answer when it is a JSON object; the status code is not looked at.
std::optional<nlohmann::json> objectOf(const sys::HttpResult& result) {
    if (!result.ok()) return std::nullopt;
    return sys::json::parseObject(result.body());
}

}  // namespace

std::string LocalAgent::url(const Env& env, const std::string& path) {
    std::string base = env.config.agentBase;
    while (!base.empty() && base.back() == '/') base.pop_back();
    std::size_t start = 0;
    while (start < path.size() && path[start] == '/') ++start;
    return base + "/" + path.substr(start);
}

async::Task<std::optional<AgentStatus>> LocalAgent::status(const Env& env) {
    sys::HttpResult result = co_await env.http->send(
        sys::HttpRequest{.method = "GET", .url = url(env, "status"), .timeoutSeconds = kStatusTimeoutSeconds});
    if (!result.ok()) co_return std::nullopt;
    co_return AgentStatus::decode(result.body());
}

async::Task<std::optional<nlohmann::json>> LocalAgent::get(const Env& env, std::string path, double timeoutSeconds) {
    sys::HttpResult result = co_await env.http->send(
        sys::HttpRequest{.method = "GET", .url = url(env, path), .timeoutSeconds = timeoutSeconds});
    co_return objectOf(result);
}

async::Task<std::optional<nlohmann::json>> LocalAgent::post(const Env& env, std::string path, nlohmann::json body,
                                                            double timeoutSeconds) {
    sys::HttpRequest request{.method = "POST",
                             .url = url(env, path),
                             .headers = {{"Content-Type", "application/json"}},
                             .timeoutSeconds = timeoutSeconds};
    // Text that is not valid UTF-8 cannot be written as JSON; the request
    // then goes with an empty body (a declared length of 0) rather than not at all.
    try {
        request.body = body.dump();
    } catch (const nlohmann::json::exception&) {
        request.body = std::string();
    }
    sys::HttpResult result = co_await env.http->send(std::move(request));
    co_return objectOf(result);
}

}  // namespace velbrin::tenant
