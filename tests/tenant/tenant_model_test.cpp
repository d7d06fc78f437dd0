/*
 * Drives TenantModel against a test HTTP server that answers as the local agent, moving the test
 * loop's clock to check polling, throttling and timeouts. A refresh fetches /status and, when the
 * disk is mounted, also posts for the backup list. The shared fixture helpers build those status
 * documents. Cases cover how the model settles after bad agent answers, when it notifies
 * subscribers, how long the uu starting flag lives, which backups it keeps and offers, and which
 * verify URLs it opens. Others cover which notifications it schedules or withdraws, and which
 * fields statusJson exports.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "async/spawn.h"
#include "support/async_test.h"
#include "support/raw_server.h"
#include "support/test_env.h"
#include "support/test_server.h"
#include "tenant/labels.h"
#include "tenant/tenant_model.h"
#include "tenant_fixtures.h"

namespace velbrin::tenant {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::Canned;
using testing::RawServer;
using namespace testdata;

// The path the model posts to for the backup list; answers are a JSON object holding an items
// array.
const char* const kList = "/local-mount/backup/list";

json listOf(std::initializer_list<json> items) {
    return json{{"items", json(items)}};
}

// Builds one backup list entry. verified defaults to true so the entry survives the model's
// filter, and current marks this Mac's own backup.
json item(const std::string& serial, const std::string& latest, bool verified = true, bool current = false) {
    return {{"serial", serial},
            {"computerName", "velbrin " + serial},
            {"latest", latest},
            {"verified", verified},
            {"current", current}};
}

class TenantModelTest : public testing::AsyncTest {
protected:
    TenantModelTest() { t.env.config.agentBase = server.base(); }

    // Clears every queued answer, the backup list included, so callers that need a list must queue
    // kList again after this.
    void agentSays(const json& status) {
        server.clear();
        server.answer("GET", "/status", 200, status.dump());
    }
    // Runs one full poll cycle to completion on the test loop.
    void refresh() { run(model.refresh()); }
    std::vector<std::string> serials() const {
        std::vector<std::string> out;
        for (const auto& b : model.backups()) out.push_back(b.serial);
        return out;
    }

    testing::TestEnv t;
    testing::TestServer server;
    TenantModel model{t.env};
};

TEST_F(TenantModelTest, StartsEmpty) {
    EXPECT_FALSE(model.status());
    EXPECT_FALSE(model.loaded());
    EXPECT_EQ(model.res(), Resources{});
    EXPECT_EQ(model.verify(), VerifyUI::none());
    // Apple sign-in is assumed until a refresh checks the preference files.
    EXPECT_TRUE(model.appleSignedIn());
    EXPECT_FALSE(model.uuRunning());
    EXPECT_FALSE(model.uuStarting());
    EXPECT_TRUE(model.backups().empty());
    // distantPast means the list has never been fetched; statusJson exports it as year 1.
    EXPECT_EQ(model.backupsAt(), sys::distantPast());
}

TEST_F(TenantModelTest, CycleFillsEveryField) {
    auto doc = mountedStatus("mounted");
    // A mounted disk makes the cycle also fetch the backup list, and the rental's end drives the
    // reminders checked below.
    doc["rental"] = {{"status", "active"}, {"endsAt", iso(async::now() + 5h)}};
    agentSays(doc);
    server.answer("POST", kList, 200, listOf({item("A", "2026-01-01T00:00:00Z")}).dump());
    t.workspace.running = {"com.netease.uuremote"};
    refresh();
    ASSERT_TRUE(model.status());
    EXPECT_EQ(model.status()->toJson(), AgentStatus::decode(doc)->toJson());
    EXPECT_TRUE(model.loaded());
    EXPECT_FALSE(model.appleSignedIn());  // no preference files in the sandbox
    EXPECT_TRUE(model.uuRunning());
    EXPECT_EQ(serials(), std::vector<std::string>{"A"});
    // backupsAt is the loop time of the fetch, which equals now() because the clock has not moved.
    EXPECT_EQ(model.backupsAt(), async::now());
    // Lease reminders are scheduled for the rental's end time.
    EXPECT_EQ(model.reminders().scheduledFor(), AgentStatus::decode(doc)->rental->endsAt);
}

// Whatever goes wrong with the agent, the cycle ends with the model loaded,
// no status, reminders withdrawn, no backups, and the next good cycle works.
TEST_F(TenantModelTest, BadAgentLeavesModelConsistentAndNextPollWorks) {
    struct Bad {
        const char* name;
        std::optional<std::string> httpBody;  // through the test server
        std::optional<std::string> raw;       // through a raw socket
        RawServer::Then then = RawServer::Then::Close;
    };
    // A body of over 10 million bytes; the cycle is expected to end with no status instead of a
    // decoded document.
    std::string huge = R"({"version":"1","pad":")" + std::string(10'000'000, 'x') + "\"}";
    // In order: bytes that are not HTTP, a JSON array instead of an object, an oversized body, a
    // body cut short of its Content-Length, a socket that accepts and says nothing, and an address
    // with nothing listening.
    const Bad cases[] = {
        {"garbage", std::nullopt, "\x01\x02garbage\r\n\r\n"},
        {"array", "[" + minimalStatus().dump() + "]"},
        {"10 MB body", huge},
        {"half-closed", std::nullopt, "HTTP/1.1 200 OK\r\nContent-Length: 9000\r\n\r\n{\"version\":"},
        {"nothing at all", std::nullopt, "", RawServer::Then::KeepOpen},
        {"not running", std::nullopt, std::nullopt},
    };
    loop.setRealGrace(300ms);
    const auto good = [&] {
        auto doc = mountedStatus("mounted");
        doc["rental"] = {{"status", "active"}, {"endsAt", iso(async::now() + 48h)}};
        return doc;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        t.env.config.agentBase = server.base();
        agentSays(good());
        server.answer("POST", kList, 200, listOf({item("A", "2026-01-01T00:00:00Z")}).dump());
        // Being 61 s past the last fetch makes the backup list due again, so each round's good
        // cycle really fetches it.
        loop.advanceSeconds(61);
        refresh();
        ASSERT_TRUE(model.status());
        ASSERT_EQ(model.backups().size(), 1u);
        // Counted before the bad cycle, so exactly one new withdrawal of both reminder ids can be
        // checked.
        const auto removals = t.notifier.removed.size();

        std::optional<RawServer> raw;
        if (c.httpBody) {
            server.clear();
            server.answer("GET", "/status", 200, *c.httpBody);
        } else if (c.raw) {
            raw.emplace(*c.raw, c.then);
            t.env.config.agentBase = raw->base();
        } else {
            // Nothing answers here, so the connection itself fails.
            t.env.config.agentBase = "http://127.0.0.1:9";
        }
        refresh();
        EXPECT_TRUE(model.loaded());
        EXPECT_FALSE(model.status());
        EXPECT_TRUE(model.backups().empty());
        EXPECT_FALSE(model.reminders().scheduledFor());
        ASSERT_EQ(t.notifier.removed.size(), removals + 1);
        EXPECT_EQ(t.notifier.removed.back(), (std::vector<std::string>{"rm-24h", "rm-1h"}));

        // Restores the test server and a good document, to show the failure left nothing stuck.
        t.env.config.agentBase = server.base();
        agentSays(good());
        refresh();
        EXPECT_TRUE(model.status());
        EXPECT_TRUE(model.reminders().scheduledFor());
    }
}

TEST_F(TenantModelTest, UnchangedAgentNotifiesNobody) {
    agentSays(rentedStatus(async::now() + 48h));
    refresh();
    // revision moves only when the decoded state changes, so an identical answer leaves it and the
    // subscriber untouched.
    const auto revision = model.revision();
    int calls = 0;
    auto subscription = model.subscribe([&] { ++calls; });
    refresh();
    EXPECT_EQ(model.revision(), revision);
    EXPECT_EQ(calls, 0);
    // A different end time is a real change and reaches the subscriber.
    agentSays(rentedStatus(async::now() + 72h));
    refresh();
    EXPECT_GT(calls, 0);
}

TEST_F(TenantModelTest, UUStartingLivesUntilAgentMovesOrAMinutePasses) {
    agentSays(minimalStatus());  // uu.state "none"
    server.answer("POST", "/uu/install", 200, "{}");
    const auto tapped = async::now();
    // installUU posts an empty object and then refreshes. uuStarting keeps the tap time while the
    // agent still reports none.
    run(model.installUU());
    EXPECT_EQ(model.uuStarting(), tapped);
    ASSERT_EQ(server.count("POST", "/uu/install"), 1u);
    EXPECT_EQ(server.requests("POST", "/uu/install")[0].body, "{}");
    EXPECT_EQ(server.count("GET", "/status"), 1u);  // installUU refreshes

    // The flag ends strictly after 60 s: at exactly 60 s it holds, and at 61 s it is gone.
    loop.advanceSeconds(60);
    refresh();
    EXPECT_EQ(model.uuStarting(), tapped) << "exactly 60 s still counts as starting";
    loop.advanceSeconds(1);
    refresh();
    EXPECT_FALSE(model.uuStarting());

    // Any other state clears it at once, and so does a lost status.
    auto installing = minimalStatus();
    installing["uu"] = {{"state", "installing"}, {"step", "download"}};
    // Runs twice, first with an installing status and then with a body that does not parse.
    for (const auto& next : {std::optional<json>(installing), std::optional<json>()}) {
        server.clear();
        server.answer("POST", "/uu/install", 200, "{}");
        server.answer("GET", "/status", 200, next ? next->dump() : "oops");
        run(model.installUU());
        EXPECT_FALSE(model.uuStarting()) << (next ? "installing" : "no status");
    }

    // A failed install request still refreshes; the row stays starting.
    t.env.config.agentBase = "http://127.0.0.1:9";
    // With no agent the refresh loses the status, and losing the status clears the flag.
    run(model.installUU());
    EXPECT_FALSE(model.uuStarting()) << "no status clears it";
}

TEST_F(TenantModelTest, BackupListKeepsVerifiedItemsInOrder) {
    agentSays(mountedStatus());
    server.answer("POST", kList, 200,
                  listOf({item("A", "2026-01-02T00:00:00Z"),
                          item("B", "2026-01-03T00:00:00Z", false),
                          item("C", "2026-01-01T00:00:00Z"),
                          {{"serial", "D"}}})
                      .dump());
    refresh();
    // B is dropped for being unverified, and D, which carries only a serial, is dropped too. A and
    // C keep the agent's order, not date order.
    EXPECT_EQ(serials(), (std::vector<std::string>{"A", "C"}));
    auto recs = server.requests("POST", kList);
    ASSERT_EQ(recs.size(), 1u);
    // The list request carries an empty JSON object.
    EXPECT_EQ(recs[0].body, "{}");
}

TEST_F(TenantModelTest, BackupListAtMostOnceAMinuteUnlessForced) {
    agentSays(mountedStatus());
    server.answer("POST", kList, 200, listOf({item("A", "2026-01-02T00:00:00Z")}).dump());
    refresh();
    loop.advanceSeconds(60);
    refresh();
    // 60 s after the first fetch is still within the minute, so no second request goes out.
    EXPECT_EQ(server.count("POST", kList), 1u);
    loop.advanceSeconds(1);
    refresh();
    EXPECT_EQ(server.count("POST", kList), 2u);
    // Forced loads skip the throttle every time: two calls make two more requests.
    run(model.loadBackups(true));
    run(model.loadBackups(true));
    EXPECT_EQ(server.count("POST", kList), 4u);
}

TEST_F(TenantModelTest, InterleavedCyclesListOnce) {
    agentSays(mountedStatus());
    server.answer("POST", kList, Canned{.body = listOf({item("A", "2026-01-02T00:00:00Z")}).dump(), .delay = 300ms});
    auto a = async::spawn(model.refresh());
    auto b = async::spawn(model.refresh());
    // Both cycles fetch status, but while the 300 ms list request is in flight the second does not
    // post again, and the one answer fills the list.
    loop.runUntil([&] { return a.done() && b.done(); });
    EXPECT_EQ(server.count("GET", "/status"), 2u);
    EXPECT_EQ(server.count("POST", kList), 1u);
    EXPECT_EQ(serials(), std::vector<std::string>{"A"});
}

TEST_F(TenantModelTest, FailedOrOddListKeepsPreviousBackups) {
    agentSays(mountedStatus());
    server.answer("POST", kList, 200, listOf({item("A", "2026-01-02T00:00:00Z")}).dump());
    refresh();
    // Malformed answers: a bare array, items that is not an array, no items key, and an items
    // array holding a bad date and a number. Each keeps the previous list.
    const json odd[] = {json::array(), json{{"items", "A"}}, json{{"other", 1}},
                        json{{"items", json::array({item("B", "x"), 7})}}};
    for (const auto& answer : odd) {
        agentSays(mountedStatus());
        server.answer("POST", kList, 200, answer.dump());
        loop.advanceSeconds(61);
        refresh();
        EXPECT_EQ(serials(), std::vector<std::string>{"A"}) << answer.dump();
    }
    // An empty list is a list: the disk holds no verified backup any more.
    agentSays(mountedStatus());
    server.answer("POST", kList, 200, R"({"items":[]})");
    loop.advanceSeconds(61);
    refresh();
    EXPECT_TRUE(model.backups().empty());
}

TEST_F(TenantModelTest, UnmountedDiskEmptiesBackupsWithoutAsking) {
    agentSays(mountedStatus());
    server.answer("POST", kList, 200, listOf({item("A", "2026-01-02T00:00:00Z")}).dump());
    refresh();
    // Any state other than mounted empties the list locally and posts nothing, even when forced.
    for (const char* state : {"connecting", "unreachable", "idle"}) {
        model.setBackups({*BackupItem::read(item("A", "2026-01-02T00:00:00Z"))});
        model.setStatus(AgentStatus::decode(mountedStatus(state, true)));
        run(model.loadBackups(true));
        EXPECT_TRUE(model.backups().empty()) << state;
    }
    // No status at all empties the list the same way.
    model.setStatus(std::nullopt);
    model.setBackups({*BackupItem::read(item("A", "2026-01-02T00:00:00Z"))});
    run(model.loadBackups(true));
    EXPECT_TRUE(model.backups().empty());
    EXPECT_EQ(server.count("POST", kList), 1u) << "only the first, mounted cycle asked";
}

TEST_F(TenantModelTest, FoundBackupIsTheNewestOfferedOne) {
    struct Case {
        const char* name;
        bool enabled;
        std::vector<json> items;
        std::optional<std::string> expected;
    };
    // While backup is enabled, the entry marked current (this Mac's own) is skipped. Otherwise the
    // newest latest wins, a tie goes to the earlier entry, and nothing is found when no entry
    // qualifies.
    const Case cases[] = {
        {"enabled skips this Mac's own",
         true,
         {item("OLD", "2026-01-01T00:00:00Z"), item("MINE", "2026-03-01T00:00:00Z", true, true),
          item("MID", "2026-02-01T00:00:00Z")},
         "MID"},
        {"disabled offers any",
         false,
         {item("OLD", "2026-01-01T00:00:00Z"), item("MINE", "2026-03-01T00:00:00Z", true, true)},
         "MINE"},
        {"ties go to the first", false, {item("X", "2026-01-01T00:00:00Z"), item("Y", "2026-01-01T00:00:00Z")}, "X"},
        {"only this Mac's own while enabled", true, {item("MINE", "2026-03-01T00:00:00Z", true, true)}, {}},
        {"nothing", false, {}, {}},
    };
    for (const auto& c : cases) {
        model.setStatus(AgentStatus::decode(mountedStatus("mounted", c.enabled)));
        std::vector<BackupItem> items;
        for (const auto& j : c.items) items.push_back(*BackupItem::read(j));
        model.setBackups(items);
        auto found = model.foundBackup();
        EXPECT_EQ(found ? std::optional<std::string>(found->serial) : std::nullopt, c.expected) << c.name;
    }
}

TEST_F(TenantModelTest, VerifyOpensOnlyWebPagesTheAgentGives) {
    struct Case {
        const char* name;
        std::optional<std::string> answer;  // none: the agent is not there
        bool opens;
    };
    // Only an http or https URL, given as a string in an object answer, is opened. Anything else,
    // a missing agent included, ends in the unavailable state with the connection message.
    const Case cases[] = {
        {"https page", R"({"url":"https://velbrin.example/verify?c=1"})", true},
        {"http page", R"({"url":"http://127.0.0.1:8080/v"})", true},
        {"url is a number", R"({"url":42})", false},
        {"no url", R"({"ok":true})", false},
        {"not a URL", R"({"url":"verify here"})", false},
        {"file URL", R"({"url":"file:///etc/passwd"})", false},
        {"script URL", R"j({"url":"javascript:alert(1)"})j", false},
        {"other scheme", R"({"url":"x-apple-systempreferences:com.apple.id"})", false},
        {"not an object", R"(["https://velbrin.example/"])", false},
        {"agent down", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.clear();
        t.workspace.urls.clear();
        t.env.config.agentBase = c.answer ? server.base() : "http://127.0.0.1:9";
        if (c.answer) server.answer("POST", "/verify-code", 200, *c.answer);
        run(model.startVerify());
        if (c.opens) {
            EXPECT_EQ(model.verify(), VerifyUI::waiting());
            ASSERT_EQ(t.workspace.urls.size(), 1u);
            // The exact URL string from the answer is handed to the workspace.
            EXPECT_EQ(t.workspace.urls[0], json::parse(*c.answer)["url"]);
        } else {
            EXPECT_EQ(model.verify(), VerifyUI::unavailable("没有连上平台，请稍后再试。"));
            EXPECT_TRUE(t.workspace.urls.empty());
        }
    }
}

TEST_F(TenantModelTest, VerifyIsStartingWhileTheAgentThinksAndSendsTheAppleId) {
    // The preference fixture gives the model an Apple ID, which it sends in the verify request.
    writeFile(t.env.files.homeDir() / "Library/Preferences/MobileMeAccounts.plist",
              fixtureText("prefs/MobileMeAccounts.xml.plist"));
    server.answer("POST", "/verify-code", Canned{.body = R"({"url":"https://velbrin.example/v"})", .delay = 200ms});
    auto task = async::spawn(model.startVerify());
    // Running only the posted work leaves the request pending for its 200 ms delay, so the model
    // can be seen in starting.
    loop.runPosted();
    EXPECT_EQ(model.verify(), VerifyUI::starting());
    loop.runUntil([&] { return task.done(); });
    EXPECT_EQ(model.verify(), VerifyUI::waiting());
    auto recs = server.requests("POST", "/verify-code");
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(json::parse(recs[0].body), json({{"macAppleId", "lily@example.com"}}));
}

TEST_F(TenantModelTest, LeaseAndViolationsDriveTheNotices) {
    auto doc = rentedStatus(async::now() + 30h);
    doc["rental"]["violations"] = {
        {{"id", "v1"}, {"kind", "cap_removed"}, {"tier", "light"}, {"at", iso(async::now() - 10min)}}};
    agentSays(doc);
    refresh();
    ASSERT_EQ(t.notifier.added.size(), 3u);  // two reminders, one violation
    // Violation notification ids are formed from a prefix plus the violation id.
    EXPECT_EQ(t.notifier.added[2].identifier, "rm-vio-v1");

    struct Case {
        const char* name;
        json rental;
    };
    // Three ways to lose an active lease with an end: another status, no endsAt, or no rental.
    // Each should withdraw the reminders.
    const Case cleared[] = {
        {"not active", {{"status", "paused"}, {"endsAt", iso(async::now() + 30h)}}},
        {"no end", {{"status", "active"}}},
        {"no rental", nullptr},
    };
    for (const auto& c : cleared) {
        // Reminders are set up again first, so that each clearing can be observed.
        agentSays(rentedStatus(async::now() + 30h));
        refresh();
        ASSERT_TRUE(model.reminders().scheduledFor()) << c.name;
        auto next = minimalStatus();
        next["rental"] = c.rental;
        agentSays(next);
        refresh();
        EXPECT_FALSE(model.reminders().scheduledFor()) << c.name;
    }
}

TEST_F(TenantModelTest, StatusJsonNamesEveryField) {
    // The host label comes from PRETTY_HOSTNAME under the host root, even before any status
    // exists.
    writeFile(t.env.config.hostRoot / "etc/machine-info", "PRETTY_HOSTNAME=\"Lily 的 Mac mini\"\n");
    json empty = model.statusJson();
    EXPECT_EQ(empty["status"], nullptr);
    EXPECT_EQ(empty["uuStarting"], nullptr);
    EXPECT_EQ(empty["foundBackup"], nullptr);
    EXPECT_EQ(empty["backupsAt"], "0001-01-01T00:00:00Z");
    EXPECT_EQ(empty["verify"], json({{"state", "none"}}));
    EXPECT_EQ(empty["backupRowKey"], "off");
    EXPECT_EQ(empty["hostLabel"], "Lily 的 Mac mini");

    auto doc = fixtureJson("status_full.json");
    doc["rental"]["kind"] = "trial";
    doc["localMount"]["backup"] = {{"enabled", false}};
    agentSays(doc);
    server.answer("POST", kList, 200, listOf({item("K0GY", "2026-01-02T00:00:00Z")}).dump());
    refresh();
    json j = model.statusJson();
    for (const char* key : {"status", "loaded", "res", "verify", "appleSignedIn", "uuRunning", "uuStarting", "backups",
                            "backupsAt", "foundBackup", "backupRowKey", "hostLabel", "isTrial"}) {
        EXPECT_TRUE(j.contains(key)) << key;
    }
    EXPECT_EQ(j["status"], model.status()->toJson());
    // The exported end time keeps six fractional digits.
    EXPECT_EQ(j["status"]["rental"]["endsAt"], "2026-11-20T00:00:00.250000Z");
    EXPECT_EQ(j["loaded"], true);
    EXPECT_EQ(j["res"].size(), 5u);
    EXPECT_EQ(j["backups"][0]["serial"], "K0GY");
    EXPECT_EQ(j["foundBackup"]["serial"], "K0GY");
    EXPECT_EQ(j["backupRowKey"], "migdone");  // the fixture's migration is done
    // With a status, the label adds the city after a middle dot.
    EXPECT_EQ(j["hostLabel"], "Lily 的 Mac mini · 东京");
    // isTrial follows the trial kind set on the rental above.
    EXPECT_EQ(j["isTrial"], true);
}

// Each command waits its own time for an agent that never answers.
TEST_F(TenantModelTest, CommandsWaitTheirOwnTimeForASilentAgent) {
    // Accepts connections and never answers, so each command runs into its own timeout.
    RawServer silent("", RawServer::Then::KeepOpen);
    t.env.config.agentBase = silent.base();
    AgentStatus mounted;
    mounted.version = "1";
    mounted.uu.state = "none";
    mounted.localMount = AgentStatus::LocalMount{.state = "mounted"};
    // A mounted disk is set directly, so loadBackups really posts instead of emptying the list.
    model.setStatus(mounted);
    auto seconds = [&](async::Task<void> task) {
        const auto start = loop.monoNow();
        run(std::move(task));
        return async::toSeconds(loop.monoNow() - start);
    };
    // Durations are read from the loop's monotonic clock: the backup list waits 600 s and verify
    // waits 30 s.
    EXPECT_EQ(seconds(model.loadBackups(true)), 600);
    EXPECT_EQ(seconds(model.startVerify()), 30);
    EXPECT_EQ(seconds(model.installUU()), 30 + 5);  // then a refresh, whose status call waits 5 s
}

}  // namespace
}  // namespace velbrin::tenant
