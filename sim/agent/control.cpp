/*
 * Serves /_control for the agent simulator: GET returns the world snapshot, the scenario list or
 * the request log, and POST parses its body as JSON and dispatches on the sub-path. POST can load
 * a scenario, merge-patch status, upgrade or knobs, replace the backup list, set misbehaviour, add
 * a violation or advance the clock. Each success answers with the whole snapshot, whose "problems"
 * part lists what the schema checks find in status, upgrade and backups, so a patch that breaks
 * the shape is reported, not refused. Bad input gets 400 with an "error" text; unknown sub-paths
 * and scenarios get 404.
 */
#include "sim/agent/control.h"

#include <set>

#include "sim/agent/machines.h"
#include "sim/agent/scenarios.h"
#include "sim/agent/status_schema.h"
#include "sim/core/json_body.h"

namespace velbrin::sim::agent {

namespace {

const std::set<std::string> kModes = {"none", "slow", "error500", "garbage", "close", "array"};

OpAnswer bad(const std::string& why) {
    return {400, {{"error", why}}};
}

json scenarioList() {
    json out = json::array();
    for (const auto& s : scenarios()) out.push_back({{"name", s.name}, {"summary", s.summary}});
    return out;
}

// A fresh Misbehaviour is filled in, so fields left out go back to their defaults, and nothing is
// stored until every check passes. A leading "/" is dropped from paths, so "/status" and "status"
// are the same.
OpAnswer setMisbehaviour(AgentWorld& w, const json& body) {
    Misbehaviour m;
    m.mode = str(body, "mode");
    if (!kModes.count(m.mode)) return bad("mode: one of none, slow, error500, garbage, close, array");
    if (auto it = body.find("paths"); it != body.end() && !it->is_null()) {
        if (!it->is_array()) return bad("paths: an array of operation paths such as \"status\"");
        for (const auto& p : *it) {
            if (!p.is_string()) return bad("paths: an array of operation paths such as \"status\"");
            std::string path = p.get<std::string>();
            if (!path.empty() && path.front() == '/') path.erase(0, 1);
            m.paths.insert(path);
        }
    }
    if (auto it = body.find("count"); it != body.end() && !it->is_null()) {
        if (!it->is_number_integer() || it->get<int>() < 1) return bad("count: a whole number of answers, 1 or more");
        m.remaining = it->get<int>();
    }
    if (auto it = body.find("seconds"); it != body.end() && !it->is_null()) {
        if (!it->is_number() || it->get<double>() < 0) return bad("seconds: how long a slow answer waits");
        m.seconds = it->get<double>();
    }
    w.misbehave = m;
    return {200, snapshot(w)};
}

// Needs a rental object in the status; kind and tier are required texts, note and id optional
// texts, n kept only when it is an integer.
OpAnswer addOneViolation(AgentWorld& w, const json& body) {
    if (!objectAt(w.status, {"rental"})) return bad("no rental to record a violation on");
    json v = json::object();
    for (const char* key : {"kind", "tier"}) {
        if (str(body, key).empty()) return bad(std::string(key) + ": required text");
        v[key] = str(body, key);
    }
    if (!str(body, "note").empty()) v["note"] = str(body, "note");
    if (auto it = body.find("n"); it != body.end() && it->is_number_integer()) v["n"] = *it;
    if (!str(body, "id").empty()) v["id"] = str(body, "id");
    addViolation(w, std::move(v));
    return {200, snapshot(w)};
}

OpAnswer post(AgentWorld& w, const std::string& sub, const json& body) {
    if (sub == "backups") {
        // Checked before the object test because this body is an array; the list is replaced
        // whole, not patched.
        if (!body.is_array()) return bad("backups: the whole list, a JSON array");
        w.backups = body;
        return {200, snapshot(w)};
    }
    if (!body.is_object()) return bad("a JSON object, please");
    if (sub == "scenario") {
        if (!loadScenario(w, str(body, "name")))
            return {404, {{"error", "no such scenario"}, {"scenarios", scenarioList()}}};
        return {200, snapshot(w)};
    }
    if (sub == "status") {
        // JSON merge patch: objects merge key by key and a null value removes its key.
        w.status.merge_patch(body);
        return {200, snapshot(w)};
    }
    if (sub == "upgrade") {
        w.upgrade.merge_patch(body);
        return {200, snapshot(w)};
    }
    if (sub == "knobs") {
        w.knobs.merge_patch(body);
        return {200, snapshot(w)};
    }
    if (sub == "misbehave") return setMisbehaviour(w, body);
    if (sub == "violation") return addOneViolation(w, body);
    if (sub == "advance") {
        auto it = body.find("seconds");
        // Negative or missing seconds are refused.
        if (it == body.end() || !it->is_number() || it->get<double>() < 0) return bad("seconds: a number, 0 or more");
        w.advance(it->get<double>());
        return {200, snapshot(w)};
    }
    return {404, {{"error", "no such control"}}};
}

json problemsOf(const std::vector<std::string>& lines) {
    return json(lines);
}

}  // namespace

json snapshot(const AgentWorld& w) {
    return {{"scenario", w.scenario},
            {"now", w.nowIso()},
            {"timeFactor", w.clock.factor()},
            {"status", w.status},
            {"upgrade", w.upgrade},
            {"backups", w.backups},
            {"knobs", w.knobs},
            {"misbehave", w.misbehave.toJson()},
            {"problems",
             {{"status", problemsOf(checkStatus(w.status))},
              {"upgrade", problemsOf(checkUpgrade(w.upgrade))},
              {"backups", problemsOf(checkBackupList(w.backups))}}}};
}

OpAnswer control(AgentWorld& w, const std::string& method, const std::string& sub, const std::string& body) {
    if (method == "GET") {
        if (sub.empty()) return {200, snapshot(w)};
        if (sub == "scenarios") return {200, scenarioList()};
        if (sub == "requests") return {200, w.log.dump()};
        return {404, {{"error", "no such control"}}};
    }
    // Parsed without exceptions; a body that is empty or not JSON is discarded and answered with
    // 400.
    json parsed = json::parse(body, nullptr, false);
    if (parsed.is_discarded()) return bad("the body is not JSON");
    return post(w, sub, parsed);
}

}  // namespace velbrin::sim::agent
