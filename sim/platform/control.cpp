/*
 * Handles the /_control interface: GET returns a snapshot or the request log, and POST parses a
 * JSON object and routes it by sub-path to a change on the PlatformWorld. Each successful change
 * answers with the snapshot; invalid input answers 400 and an unknown target or control 404.
 */
#include "sim/platform/control.h"

namespace velbrin::sim::platform {

namespace {

using Answer = std::pair<int, json>;

Answer bad(const std::string& why) {
    return {400, {{"error", why}}};
}

// Missing and non-string values both read as "", so an "id" of 5 picks the newest device just as
// no id does.
std::string text(const json& body, const char* key) {
    auto it = body.find(key);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

Device* pickDevice(PlatformWorld& w, const json& body) {
    std::string id = text(body, "id");
    return id.empty() ? w.latestDevice() : w.deviceById(id);
}

// An error text from the world becomes a 400; no error means success and returns the snapshot.
Answer done(PlatformWorld& w, const std::optional<std::string>& error) {
    if (error) return bad(*error);
    return {200, snapshot(w)};
}

Answer post(PlatformWorld& w, const std::string& sub, const json& body) {
    if (sub == "session") {
        std::string code = text(body, "code");
        BindSession* s = code.empty() ? w.latestSession() : w.session(code);
        if (!s) return {404, {{"error", "no such bind session"}}};
        return done(w, w.act(*s, text(body, "action")));
    }
    if (sub == "device") {
        Device* d = pickDevice(w, body);
        if (!d) return {404, {{"error", "no such device"}}};
        json fields = body;
        // The id only selects the device; every other key is handed to patchDevice.
        fields.erase("id");
        return done(w, w.patchDevice(*d, fields));
    }
    if (sub == "join") {
        Device* d = pickDevice(w, body);
        if (!d) return {404, {{"error", "no such device"}}};
        return done(w, w.join(*d, text(body, "action")));
    }
    if (sub == "seed") return done(w, w.seed(body));
    if (sub == "payout") {
        auto it = body.find("status");
        // The key must be present: null clears the payout account, a string sets it, and any other
        // type is refused.
        if (it == body.end() || !(it->is_null() || it->is_string())) return bad("status: text or null");
        w.payout = it->is_null() ? std::nullopt : std::optional<std::string>(it->get<std::string>());
        return {200, snapshot(w)};
    }
    if (sub == "publish") {
        std::string version = text(body, "version");
        if (version.empty()) return bad("version: text such as \"0.2.0\"");
        w.feedVersion = version;
        auto bad = body.find("badDigest");
        // Only a JSON true sets a bad digest; an absent, false or non-boolean value clears it.
        w.feedBadDigest = bad != body.end() && bad->is_boolean() && bad->get<bool>();
        return {200, snapshot(w)};
    }
    if (sub == "fail") {
        FailRule r{.method = text(body, "method"), .path = text(body, "path")};
        // An empty method is kept and, when dispatched, matches any method.
        if (r.path.rfind("/api/device/", 0) != 0) return bad("path: a call path under /api/device/");
        auto status = body.find("status");
        if (status == body.end() || !status->is_number_integer()) return bad("status: an HTTP status code");
        r.status = *status;
        if (auto count = body.find("count"); count != body.end()) {
            // When count is absent, r.remaining keeps FailRule's default.
            if (!count->is_number_integer() || count->get<int>() < 1) return bad("count: 1 or more");
            r.remaining = *count;
        }
        if (auto html = body.find("html"); html != body.end()) {
            if (!html->is_boolean()) return bad("html: true for a web page instead of JSON");
            r.html = *html;
        }
        w.failRules.push_back(r);
        return {200, snapshot(w)};
    }
    if (sub == "advance") {
        auto it = body.find("seconds");
        if (it == body.end() || !it->is_number() || it->get<double>() < 0) return bad("seconds: a number, 0 or more");
        w.clock.advance(it->get<double>());
        // Run after advancing so sessions whose time has passed show as expired in the answer.
        w.expireSessions();
        return {200, snapshot(w)};
    }
    return {404, {{"error", "no such control"}}};
}

}  // namespace

Answer control(PlatformWorld& w, const std::string& method, const std::string& sub, const std::string& body) {
    if (method == "GET") {
        // Expired first so the snapshot reflects the current clock, even though GET changes
        // nothing else.
        w.expireSessions();
        if (sub.empty()) return {200, snapshot(w)};
        if (sub == "requests") return {200, w.log.dump()};
        return {404, {{"error", "no such control"}}};
    }
    // Parsed without exceptions; bad JSON comes back discarded and gets the same 400 as a
    // non-object.
    json parsed = json::parse(body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return bad("a JSON object, please");
    return post(w, sub, parsed);
}

}  // namespace velbrin::sim::platform
