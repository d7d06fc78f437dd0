// fuzz-seeds DIR: writes the simulators' documents, as the program would
// receive them, into DIR/<target>/ for the fuzz targets to start from: the
// agent's status, upgrade and backup documents and every operation's answer
// in each named scenario (for the model's flows, each scenario's status with
// its backup list as one document); the platform's device record in each host state,
// every bind-session state, payout, setup and join answers, and the update
// feed. scripts/fuzz-seeds names the files by their content and adds them to
// fuzz/corpus/.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "async/manual_loop.h"
#include "sim/agent/operations.h"
#include "sim/agent/scenarios.h"
#include "sim/agent/world.h"
#include "sim/platform/feed.h"
#include "sim/platform/world.h"

namespace fs = std::filesystem;
using nlohmann::json;
namespace agent = velbrin::sim::agent;
namespace platform = velbrin::sim::platform;
using velbrin::sim::SimClock;

namespace {

// Every document is dated from the instant the fuzz targets' virtual clocks
// start at, so a run writes the same documents again.
SimClock frozenClock() {
    return SimClock(0, [] { return velbrin::async::ManualLoop::defaultWallStart(); });
}

class Writer {
public:
    explicit Writer(fs::path dir) : dir_(std::move(dir)) {}

    // One document, once, under the target's folder.
    void put(const std::string& target, const std::string& text) {
        if (!seen_.insert(target + '\n' + text).second) return;
        fs::create_directories(dir_ / target);
        std::ofstream(dir_ / target / std::to_string(++count_), std::ios::binary) << text;
    }
    void put(const std::string& target, const json& doc) { put(target, doc.dump()); }
    [[nodiscard]] int count() const { return count_; }

private:
    fs::path dir_;
    std::set<std::string> seen_;
    int count_ = 0;
};

void agentDocuments(Writer& out) {
    for (const auto& scenario : agent::scenarios()) {
        agent::AgentWorld w{frozenClock()};
        w.base = "http://127.0.0.1:1";
        if (!agent::loadScenario(w, scenario.name)) continue;
        w.sync();
        out.put("agent_status", w.status.dump(2));
        out.put("agent_answers", w.upgrade);
        out.put("agent_answers", json{{"items", w.backups}});
        // The model's flows read every call's answer from the one input.
        json whole = w.status;
        whole["items"] = w.backups;
        out.put("agent_flows", whole);
        // Every operation once, on a fresh copy of the scenario, then after a
        // while so the machines have moved on.
        for (double later : {0.0, 30.0, 600.0}) {
            for (const auto& op : agent::operations()) {
                agent::AgentWorld each{frozenClock()};
                each.base = w.base;
                (void)agent::loadScenario(each, scenario.name);
                each.advance(later);
                auto answer = op.run(each, json::object());
                out.put("agent_answers", answer.body);
                out.put("agent_flows", answer.body);
                out.put("agent_status", each.status);
            }
        }
    }
}

void platformDocuments(Writer& out) {
    platform::PlatformWorld w{frozenClock()};
    w.base = "http://127.0.0.1:1";
    w.feedVersion = "2.5.0";
    (void)w.seed({{"owner", {{"name", "山田 太郎"}, {"payout", "active"}}}});
    platform::Device& d = w.addDevice("fuzz-secret");
    d.name = "Mac mini";
    d.serial = "H7QXC2Y9Q6";
    for (const char* status : {"unadded", "joining", "managed", "standard"}) {
        d.hostStatus = status;
        out.put("platform", platform::deviceRecord(w, d));
        d.ownerType = "managed";
        d.ownerAgreed = true;
        d.joinStep = "account";
        d.joinUrl = w.base + "/join/0a1b";
        out.put("platform", platform::deviceRecord(w, d));
    }
    const json machine = {{"model", "Mac mini"}, {"chip", "Apple M2"},  {"os", "14.6.1"},
                          {"memory", "16 GB"},   {"storage", "512 GB"}, {"cores", "8"}};
    for (const char* action : {"", "scan", "confirm", "reject", "expire"}) {
        auto& s = w.openSession(machine, std::string(64, 'a'));
        out.put("platform", json{{"code", s.code}, {"url", w.base + "/b/" + s.code}, {"expiresIn", s.expiresIn}});
        if (*action) (void)w.act(s, action);
        out.put("platform", json{{"status", s.status}});
    }
    for (const char* payout : {"active", "review", "due"}) out.put("platform", json{{"status", payout}});
    out.put("platform", json::object());
    for (const char* type : {"managed", "standard", "direct"}) out.put("platform", json{{"ownerType", type}});
    out.put("platform", json{{"ok", true}});
    out.put("platform", json{{"url", w.base + "/join/0a1b"}});
    out.put("platform", json{{"error", "payout_required"}});
    out.put("update_feed", platform::latestDocument(w));
    w.feedBadDigest = true;
    out.put("update_feed", platform::latestDocument(w));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz-seeds DIR\n");
        return 2;
    }
    Writer out{fs::path(argv[1])};
    agentDocuments(out);
    platformDocuments(out);
    std::printf("fuzz-seeds: %d documents\n", out.count());
    return 0;
}
