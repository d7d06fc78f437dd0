/*
 * Serves the device API from a table of endpoints, each with a method, a full-path regex, an auth
 * kind, the allowed body keys and a handler. dispatch first applies any simulated failure rule,
 * then finds the endpoint, checks auth and body, and runs the handler on the shared PlatformWorld.
 * handleApi logs the outcome to the world's request log and writes either the JSON reply or a
 * substituted HTML page. Handlers read only keys that checkBody has already required to be present
 * strings.
 */
#include "sim/platform/api.h"

#include <httplib.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <set>

#include "sim/core/json_body.h"
#include "sys/crypto.h"

namespace velbrin::sim::platform {

namespace {

using Keys = std::vector<std::string>;

// A handler's answer; an empty problem leaves the log entry without a "problem" field, as the 401
// and 409 answers do.
struct Reply {
    int status = 200;
    json body;
    std::string problem;  // what the program got wrong, for the log
    std::string page;     // when set, this HTML page goes out instead of `body`
};

// What a proxy or a captive portal answers in the server's place.
constexpr const char* kInterposedPage =
    "<!DOCTYPE html>\n<html><head><title>502 Bad Gateway</title></head>"
    "<body><h1>Bad Gateway</h1><p>The proxy server received an invalid response.</p></body></html>\n";

// Builds a JSON error whose text is also recorded as the problem in the request log.
Reply fault(int status, const std::string& problem) {
    return {status, {{"error", problem}}, problem};
}

struct Call {
    std::smatch match;
    json body = json::object();
    Device* device = nullptr;
};

enum class Auth { None, Session, Device };

struct Endpoint {
    const char* method;
    std::regex path;
    Auth auth;
    // Keys{} differs from none: it demands a JSON object body with no keys, that is {}, sent with
    // Content-Type application/json.
    std::optional<Keys> keys;  // none: no body at all
    std::function<Reply(PlatformWorld&, Call&)> run;
};

const Keys kMachineKeys = {"model", "chip", "os", "memory", "storage", "cores"};

Keys bindKeys() {
    Keys k = {"secretHash", "serial", "name"};
    k.insert(k.end(), kMachineKeys.begin(), kMachineKeys.end());
    return k;
}

// Exactly 64 characters of 0-9 and a-f; upper-case hex digits fail.
bool isLowerHex64(const std::string& s) {
    return s.size() == 64 &&
           std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool isDecimal(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

Reply createSession(PlatformWorld& w, Call& c) {
    // checkBody has already required these keys and made every value a JSON string, so these
    // conversions to text meet no other type.
    std::string hash = c.body["secretHash"];
    if (!isLowerHex64(hash)) return fault(400, "secretHash: 64 lower-case hexadecimal digits of SHA-256");
    if (!isDecimal(c.body["cores"])) return fault(400, "cores: the decimal number of cores as text");
    // The stored machine record is the body without the hash: serial, name and the machine keys.
    json machine = c.body;
    machine.erase("secretHash");
    BindSession& s = w.openSession(machine, hash);
    return {200, {{"code", s.code}, {"url", w.base + "/b/" + s.code}, {"expiresIn", s.expiresIn}}};
}

Reply sessionStatus(PlatformWorld& w, Call& c) {
    // dispatch has already looked up this code for Auth::Session and answered 404 when it was
    // absent, so s is set here.
    BindSession* s = w.session(c.match[1]);
    return {200, {{"status", s->status}}};
}

Reply deviceMe(PlatformWorld& w, Call& c) {
    return {200, deviceRecord(w, *c.device)};
}

Reply setOwnerType(PlatformWorld&, Call& c) {
    std::string type = c.body["ownerType"];
    if (type != "managed" && type != "standard" && type != "direct")
        return fault(400, "ownerType: \"managed\", \"standard\" or \"direct\"");
    c.device->ownerType = type;
    return {200, {{"ownerType", type}}};
}

Reply reportHardware(PlatformWorld&, Call& c) {
    if (!isDecimal(c.body["cores"])) return fault(400, "cores: the decimal number of cores as text");
    c.device->hardware = c.body;
    return {200, {{"ok", true}}};
}

Reply eraseOpened(PlatformWorld&, Call& c) {
    c.device->eraseOpened = true;
    return {200, {{"ok", true}}};
}

Reply agree(PlatformWorld&, Call& c) {
    c.device->ownerAgreed = true;
    return {200, {{"ok", true}}};
}

Reply payout(PlatformWorld& w, Call&) {
    if (!w.payout) return {200, json::object()};
    return {200, {{"status", *w.payout}}};
}

Reply managedJoin(PlatformWorld& w, Call& c) {
    // The platform pays the owner; without a usable payout account it refuses.
    if (w.payout != "active") return {409, {{"error", "payout_required"}}, ""};
    // The payout check above also refuses when payout is unset, since an empty optional never
    // equals "active"; a repeated call keeps the existing token, so the join URL stays the same.
    Device& d = *c.device;
    if (d.joinToken.empty()) d.joinToken = w.token(16);
    d.hostStatus = "joining";
    d.joinStep = "account";
    d.joinUrl = w.base + "/join/" + d.joinToken;
    return {200, {{"url", *d.joinUrl}}};
}

const std::vector<Endpoint>& endpoints() {
    static const std::vector<Endpoint> table = [] {
        std::vector<Endpoint> t;
        const std::string me = "/api/device/devices/me";
        t.push_back({"POST", std::regex("/api/device/bind-sessions"), Auth::None, bindKeys(), createSession});
        t.push_back({"GET", std::regex("/api/device/bind-sessions/([^/]+)/status"), Auth::Session, std::nullopt,
                     sessionStatus});
        t.push_back({"GET", std::regex(me), Auth::Device, std::nullopt, deviceMe});
        t.push_back({"PATCH", std::regex(me), Auth::Device, Keys{"ownerType"}, setOwnerType});
        t.push_back({"POST", std::regex(me + "/hardware"), Auth::Device, kMachineKeys, reportHardware});
        t.push_back({"POST", std::regex(me + "/erase-opened"), Auth::Device, Keys{}, eraseOpened});
        t.push_back({"POST", std::regex(me + "/owner-agreement"), Auth::Device, Keys{}, agree});
        t.push_back({"GET", std::regex(me + "/payout"), Auth::Device, std::nullopt, payout});
        t.push_back({"POST", std::regex(me + "/managed-join"), Auth::Device, Keys{}, managedJoin});
        return t;
    }();
    return table;
}

// The secret of "Device <secret>", or none.
std::optional<std::string> deviceSecret(const httplib::Request& req) {
    if (!req.has_header("Authorization")) return std::nullopt;
    std::string value = req.get_header_value("Authorization");
    const std::string scheme = "Device ";
    // The scheme is case-sensitive, and "Device " with nothing after it counts as no secret.
    if (value.rfind(scheme, 0) != 0 || value.size() == scheme.size()) return std::nullopt;
    return value.substr(scheme.size());
}

std::optional<Reply> checkBody(const httplib::Request& req, const std::optional<Keys>& keys, json& out) {
    if (!keys) {
        // The server does not read a GET body, so its announcement is what shows.
        bool announced = req.has_header("Transfer-Encoding") ||
                         (req.has_header("Content-Length") && req.get_header_value("Content-Length") != "0");
        if (announced || !req.body.empty()) return fault(400, req.method + " carries no body");
        return std::nullopt;
    }
    std::string type = req.get_header_value("Content-Type");
    // A prefix test, so "application/json; charset=utf-8" also passes.
    if (type.rfind("application/json", 0) != 0) return fault(400, "Content-Type: application/json");
    // false: an empty body is not taken as {}, so even a POST with no keys must send {}.
    auto body = parseObject(req.body, false);
    if (!body) return fault(400, "the body is one JSON object");
    std::set<std::string> wanted(keys->begin(), keys->end());
    std::string missing, unexpected, notText;
    // Every offending key is listed at once, each after a space; missing keys are reported before
    // unexpected ones, and those before non-string values.
    for (const auto& k : *keys)
        if (!body->contains(k)) missing += " " + k;
    for (const auto& [k, v] : body->items()) {
        if (!wanted.count(k)) unexpected += " " + k;
        if (!v.is_string()) notText += " " + k;
    }
    if (!missing.empty()) return fault(400, "missing keys:" + missing);
    if (!unexpected.empty()) return fault(400, "unexpected keys:" + unexpected);
    if (!notText.empty()) return fault(400, "values must be JSON strings:" + notText);
    out = std::move(*body);
    return std::nullopt;
}

Reply dispatch(PlatformWorld& w, const httplib::Request& req) {
    // Failure rules match the exact request path, a session code included, and any method when
    // their method is empty; the first matching rule wins.
    for (auto it = w.failRules.begin(); it != w.failRules.end(); ++it) {
        if (it->path != req.path || (!it->method.empty() && it->method != req.method)) continue;
        Reply r{it->status, {{"error", "simulated failure"}}, "", it->html ? kInterposedPage : ""};
        // A rule with remaining 2 answers twice and is then removed; the function returns right
        // after erase, so the invalidated iterator is never advanced.
        if (--it->remaining <= 0) w.failRules.erase(it);
        return r;
    }
    // Set when some endpoint's path matches, so a wrong method gets 405 rather than 404.
    bool pathKnown = false;
    for (const Endpoint& e : endpoints()) {
        Call call;
        if (!std::regex_match(req.path, call.match, e.path)) continue;
        pathKnown = true;
        if (req.method != e.method) continue;

        auto secret = deviceSecret(req);
        // Any Authorization header on the creation call is a 400, even one not of the Device
        // scheme.
        if (e.auth == Auth::None && req.has_header("Authorization"))
            return fault(400, "the bind-session creation carries no Authorization");
        if (e.auth == Auth::Session) {
            BindSession* s = w.session(call.match[1]);
            // An unknown code gives 404 before the secret is checked; the secret is compared
            // through its SHA-256 with the stored hash.
            if (!s) return fault(404, "no bind session " + std::string(call.match[1]));
            if (!secret || sys::sha256Hex(*secret) != s->secretHash) return {401, {{"error", "unauthorized"}}, ""};
        }
        if (e.auth == Auth::Device) {
            call.device = secret ? w.deviceBySecret(*secret) : nullptr;
            if (!call.device) return {401, {{"error", "unauthorized"}}, ""};
        }
        // Auth is checked before the body, so an unauthorised call with a bad body gets 401, not
        // 400.
        if (auto bad = checkBody(req, e.keys, call.body)) return *bad;
        return e.run(w, call);
    }
    if (pathKnown) return fault(405, req.method + " is not allowed here");
    return fault(404, "no such endpoint");
}

}  // namespace

void handleApi(PlatformWorld& w, const httplib::Request& req, httplib::Response& res) {
    Reply r = dispatch(w, req);
    // Every dispatched call is logged, simulated failures included, with the time taken from the
    // world's clock.
    json entry = {{"at", iso(w.clock.now())}, {"method", req.method}, {"path", req.path}, {"status", r.status}};
    if (!r.problem.empty()) entry["problem"] = r.problem;
    w.log.add(std::move(entry));
    res.status = r.status;
    // An HTML page replaces the JSON body entirely, while the status stays that of the reply.
    if (r.page.empty()) {
        res.set_content(r.body.dump(), "application/json");
    } else {
        res.set_content(r.page, "text/html; charset=utf-8");
    }
}

}  // namespace velbrin::sim::platform
