/*
 * Implements the device API calls against the platform server. Each endpoint builds a path and, if
 * needed, a flat JSON body of string fields, then awaits `request`. That function resolves the
 * base URL, adds the device secret as a header, sends once, and turns transport errors, 401 and
 * non-2xx statuses into `BackendFailure` kinds. A 2xx body then goes through `decodeAnswer`, which
 * parses it, requires a JSON object and runs the endpoint's own reader; `decodeOk` serves
 * endpoints that answer only with an `ok` flag. No state is kept between calls.
 */
#include "owner/backend.h"

#include <map>
#include <utility>

#include "owner/device_credential.h"
#include "sys/json_read.h"
#include "sys/workspace.h"

namespace velbrin::owner {

namespace json = sys::json;

namespace {

using Body = std::map<std::string, std::string>;
using Failure = BackendFailure;

// Applied to every request; nothing here retries after a time-out.
constexpr double kTimeoutSeconds = 10;

// The whole answer body of a 2xx answer, or the failure.
async::Task<BackendResult<std::string>> request(const Env& env, std::string method, std::string path,
                                                std::optional<Body> body, std::optional<std::string> secret) {
    // The base is worked out again on each call from `env.config`, so an unusable override stops
    // every request before anything is sent.
    const auto base = Backend::base(env.config);
    if (!base) co_return Failure::network("VELBRIN_API is not a usable http(s) URL");
    if (!env.http) co_return Failure::network("no HTTP client");

    sys::HttpRequest req;
    req.method = std::move(method);
    req.url = *base + path;
    req.timeoutSeconds = kTimeoutSeconds;
    // Repeated GETs of the same path, such as bind status polling, must reach the server each
    // time.
    req.ignoreCache = true;
    // Only bind-session creation passes no secret; it sends the secret's hash in the body instead.
    if (secret) req.headers.emplace_back("Authorization", "Device " + *secret);
    if (body) {
        try {
            // A `std::map` serializes as one JSON object of string values in key order, e.g.
            // {"cores":"8","name":"..."}.
            req.body = json::Json(*body).dump();
        } catch (const json::Json::exception& e) {
            co_return Failure::encoding(e.what());  // e.g. text that is not UTF-8
        }
        // Set only when a body is given; an empty `Body{}` still sends "{}" with this header.
        req.headers.emplace_back("Content-Type", "application/json");
    }

    sys::HttpResult r = co_await env.http->send(std::move(req));
    if (r.failure) {
        // Something answered but not in HTTP, which is reported as `server` with code 0, not as a
        // network failure.
        if (*r.failure == sys::HttpFailure::NotHttp) co_return Failure::server(0);
        co_return Failure::network(sys::toString(*r.failure));
    }
    // 401 is checked before the 2xx range so it gets its own kind; any other status, e.g. 409,
    // becomes `server(409)`, which callers test with `isServer(409)`.
    if (r.status() == 401) co_return Failure::unauthorized();
    if (r.status() < 200 || r.status() > 299) co_return Failure::server(r.status());
    // An empty 2xx body is still returned here; it fails later in `decodeAnswer` as not JSON.
    co_return std::move(r.response.body);
}

// Reads a 2xx body as the endpoint's record; any violation is a decoding failure.
template <class T, class Read>
BackendResult<T> decodeAnswer(const BackendResult<std::string>& body, Read read) {
    // Failures from `request` pass through unchanged.
    if (!body) return body.failure();
    auto doc = json::parse(body.value());
    if (!doc) return Failure::decoding("answer is not JSON");
    if (!doc->is_object()) return Failure::decoding("answer is not a JSON object");
    try {
        // The reader may throw any `std::exception`, from the `required*` helpers or from its own
        // checks; every such exception becomes a decoding failure carrying its message.
        return BackendResult<T>(read(*doc));
    } catch (const std::exception& e) {
        return Failure::decoding(e.what());
    }
}

// The records whose only content is a required `ok` flag; its value is not
// looked at ({"ok": false} with a 2xx status is a success).
BackendResult<void> decodeOk(const BackendResult<std::string>& body) {
    // The value is decoded only to enforce that `ok` is present and is a boolean.
    auto r = decodeAnswer<bool>(body, [](const json::Json& o) { return json::requiredBool(o, "ok"); });
    if (!r) return r.failure();
    return {};
}

// Every value is a string: the core count goes through `std::to_string` and the disk size through
// `MachineInfo::size`. The same body is used for bind-session creation and the hardware report.
Body machineBody(const MachineInfo& m) {
    return {{"model", m.machineName},
            {"chip", m.chip},
            {"os", m.osVersion},
            {"memory", m.memory},
            {"storage", MachineInfo::size(m.diskTotal)},
            {"cores", std::to_string(m.cpuCores)}};
}

// The unreserved characters of RFC 3986; `bindStatusPath` percent-encodes every other byte.
bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// Removes all trailing slashes, so a base ending in "//" joins cleanly with paths that start with
// "/".
std::string trimTrailingSlashes(std::string s) {
    while (!s.empty() && s.back() == '/') s.pop_back();
    return s;
}

}  // namespace

std::optional<std::string> Backend::base(const Config& config) {
    // Without an override the web origin is used as it is, with no URL check.
    if (!config.apiOverride) return trimTrailingSlashes(config.webOrigin);
    const std::string& api = *config.apiOverride;
    // A query or fragment would swallow the path appended after the base.
    if (!sys::isWebUrl(api) || api.find_first_of("?#") != std::string::npos) return std::nullopt;
    return trimTrailingSlashes(api);
}

std::string Backend::bindStatusPath(std::string_view code) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string path = "/api/device/bind-sessions/";
    for (unsigned char c : code) {
        if (isUnreserved(c)) {
            path.push_back(static_cast<char>(c));
        } else {
            path.push_back('%');
            // Each byte splits into two hex digits: a space (0x20) becomes "%20" and '/' becomes
            // "%2F", so a code can never add a segment. Each byte of a multi-byte UTF-8 character
            // is encoded separately.
            path.push_back(kHex[c >> 4]);
            path.push_back(kHex[c & 0xF]);
        }
    }
    return path + "/status";
}

async::Task<Backend::Result<Backend::BindSession>> Backend::createBindSession(const Env& env, MachineInfo machine,
                                                                              std::string name, std::string secret) {
    Body body = machineBody(machine);
    // Only the hash leaves the device here, and the call carries no Authorization header.
    body["secretHash"] = DeviceCredential::hash(secret);
    body["serial"] = machine.serial;
    body["name"] = std::move(name);
    auto answer = co_await request(env, "POST", "/api/device/bind-sessions", std::move(body), std::nullopt);
    co_return decodeAnswer<BindSession>(answer, [](const json::Json& o) {
        // All three fields are required; a missing or mistyped one throws and becomes a decoding
        // failure.
        BindSession s{json::requiredString(o, "code"), json::requiredString(o, "url"),
                      json::requiredInt(o, "expiresIn")};
        // "." and ".." would not name a session but step out of the path.
        if (s.code.empty() || s.code == "." || s.code == "..") throw json::DecodeError("code: not a path segment");
        return s;
    });
}

async::Task<Backend::Result<std::string>> Backend::bindStatus(const Env& env, std::string code, std::string secret) {
    // The code is percent-encoded by `bindStatusPath` before it enters the path.
    auto answer = co_await request(env, "GET", bindStatusPath(code), std::nullopt, std::move(secret));
    // The status text is returned as it is; its meaning is left to the caller.
    co_return decodeAnswer<std::string>(answer, [](const json::Json& o) { return json::requiredString(o, "status"); });
}

async::Task<Backend::Result<Backend::DeviceMe>> Backend::me(const Env& env, std::string secret) {
    auto answer = co_await request(env, "GET", "/api/device/devices/me", std::nullopt, std::move(secret));
    co_return decodeAnswer<DeviceMe>(answer, [](const json::Json& o) {
        // Only `id` is required; every other field that is absent decodes as empty.
        return DeviceMe{
            .id = json::requiredString(o, "id"),
            .name = json::optionalString(o, "name"),
            .ownerName = json::optionalString(o, "ownerName"),
            .ownerType = json::optionalString(o, "ownerType"),
            .serial = json::optionalString(o, "serial"),
            .ownerAgreed = json::optionalBool(o, "ownerAgreed"),
            .hostStatus = json::optionalString(o, "hostStatus"),
            .joinStep = json::optionalString(o, "joinStep"),
            .joinUrl = json::optionalString(o, "joinUrl"),
        };
    });
}

async::Task<Backend::Result<void>> Backend::setOwnerType(const Env& env, OwnerType type, std::string secret) {
    auto answer = co_await request(env, "PATCH", "/api/device/devices/me", Body{{"ownerType", rawValue(type)}},
                                   std::move(secret));
    // The echo is checked for shape and then dropped.
    auto echo =
        decodeAnswer<std::string>(answer, [](const json::Json& o) { return json::requiredString(o, "ownerType"); });
    // A transport, status or shape failure is passed on; a well-formed echo is discarded.
    if (!echo) co_return echo.failure();
    co_return Result<void>{};
}

async::Task<Backend::Result<void>> Backend::reportHardware(const Env& env, MachineInfo machine, std::string secret) {
    co_return decodeOk(
        co_await request(env, "POST", "/api/device/devices/me/hardware", machineBody(machine), std::move(secret)));
}

async::Task<Backend::Result<void>> Backend::eraseOpened(const Env& env, std::string secret) {
    // `Body{}` sends "{}" as a JSON body.
    co_return decodeOk(co_await request(env, "POST", "/api/device/devices/me/erase-opened", Body{}, std::move(secret)));
}

async::Task<Backend::Result<void>> Backend::agreeOwner(const Env& env, std::string secret) {
    co_return decodeOk(
        co_await request(env, "POST", "/api/device/devices/me/owner-agreement", Body{}, std::move(secret)));
}

async::Task<Backend::Result<std::optional<std::string>>> Backend::payoutStatus(const Env& env, std::string secret) {
    auto answer = co_await request(env, "GET", "/api/device/devices/me/payout", std::nullopt, std::move(secret));
    // An answer without `status` is still a success, holding no value.
    co_return decodeAnswer<std::optional<std::string>>(
        answer, [](const json::Json& o) { return json::optionalString(o, "status"); });
}

async::Task<Backend::Result<std::string>> Backend::startManagedJoin(const Env& env, std::string secret) {
    auto answer = co_await request(env, "POST", "/api/device/devices/me/managed-join", Body{}, std::move(secret));
    // A missing or non-string `url` is a decoding failure.
    co_return decodeAnswer<std::string>(answer, [](const json::Json& o) { return json::requiredString(o, "url"); });
}

}  // namespace velbrin::owner
