// The agent simulator's interface: sound documents in every scenario, the
// control endpoint, the answers the program relies on, and the faults it can
// be told to commit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "agent_fixture.h"
#include "sim/agent/status_schema.h"

namespace velbrin::simtest {
namespace {

using sim::agent::checkBackupList;
using sim::agent::checkStatus;
using sim::agent::checkUpgrade;
using ::testing::IsEmpty;

TEST(AgentSchema, FlagsWhatTheProgramWouldRefuse) {
    // A minimal document with no problems, which each case then patches to break one thing.
    json sound = {{"version", "1"},
                  {"platform", {{"ok", true}}},
                  {"relay", {{"name", "r"}, {"connected", true}}},
                  {"network", {{"capped", false}, {"capDown", 1}, {"capUp", 1}}},
                  {"mdm", {{"enrolled", true}}},
                  {"uu", {{"state", "none"}}},
                  {"rental", nullptr}};
    EXPECT_THAT(checkStatus(sound), IsEmpty());

    struct Case {
        json patch;
        std::string problem;
    } cases[] = {
        {{{"uu", nullptr}}, "uu: missing"},
        {{{"network", {{"capUp", 1.5}}}}, "network.capUp: not an integer"},
        {{{"rental", {{"status", "active"}, {"endsAt", 1700000000}}}},
         "rental.endsAt: not an internet date-time string"},
        {{{"rental",
           {{"status", "active"},
            {"violations", {{{"kind", "x"}, {"tier", "light"}, {"at", "2026-01-01T00:00:00Z"}}}}}}},
         "rental.violations[0].id: missing"},
        {{{"localMount", {{"state", "mounted"}, {"backup", {{"deleting", {{"done", 1}}}}}}}},
         "localMount.backup.deleting.serial: missing"},
    };
    for (const auto& c : cases) {
        json doc = sound;
        // In a merge patch, null deletes a key and objects merge recursively, so {"uu": null}
        // removes uu and the network patch changes only capUp.
        doc.merge_patch(c.patch);
        // Contains allows other problems in the list; only the named one is required.
        EXPECT_THAT(checkStatus(doc), ::testing::Contains(c.problem)) << c.patch.dump();
    }
}

// Each scenario, and every state its machines reach over days of simulated
// time, serves documents of exactly the shapes the program decodes.
TEST(AgentScenarios, ServeSoundDocumentsThroughoutTheirLives) {
    const auto& served = walkEveryScenario();
    // Each scenario gives 11 entries (start, after commands and nine jumps), so more than 100
    // needs at least ten scenarios.
    ASSERT_GT(served.size(), 100u);
    for (const auto& s : served) {
        // Parsing without exceptions turns a bad body into a discarded value, which the checks
        // then report instead of throwing.
        json status = json::parse(s.status, nullptr, false);
        json upgrade = json::parse(s.upgrade, nullptr, false);
        json list = json::parse(s.backups, nullptr, false);
        EXPECT_THAT(checkStatus(status), IsEmpty()) << s.label << "\n" << s.status;
        EXPECT_THAT(checkUpgrade(upgrade), IsEmpty()) << s.label << "\n" << s.upgrade;
        ASSERT_TRUE(list.is_object()) << s.label;
        EXPECT_THAT(checkBackupList(list["items"]), IsEmpty()) << s.label << "\n" << s.backups;
    }
}

TEST_F(AgentSimTest, ControlPatchChangesWhatStatusReturns) {
    scenario("rented-month");
    Reply patched = control(
        "status",
        {{"uu", {{"state", "failed"}, {"error", "签名不对"}}}, {"city", nullptr}, {"rental", {{"renewed", true}}}});
    ASSERT_EQ(patched.status, 200);
    json s = status();
    EXPECT_EQ(s["uu"], json({{"state", "failed"}, {"error", "签名不对"}}));
    EXPECT_FALSE(s.contains("city"));
    EXPECT_EQ(s["rental"]["renewed"], true);
    EXPECT_EQ(s["rental"]["tenantName"], "陈小雨");  // a merge patch leaves the rest alone

    // A patch may break the document on purpose; the control answer says how.
    Reply broken = control("status", {{"platform", nullptr}});
    // The broken patch is still applied, and its problems are reported under problems.status.
    EXPECT_THAT(broken.doc["problems"]["status"], ::testing::Contains("platform: missing"));
    EXPECT_FALSE(status().contains("platform"));
}

TEST_F(AgentSimTest, ControlRejectsWhatItCannotApply) {
    // Each kind of bad control request has its own status: 404 for an unknown scenario and 400 for
    // values it can't apply.
    EXPECT_EQ(control("scenario", {{"name", "no-such"}}).status, 404);
    EXPECT_EQ(control("advance", {{"seconds", -1}}).status, 400);
    EXPECT_EQ(control("misbehave", {{"mode", "explode"}}).status, 400);
    EXPECT_EQ(control("backups", {{"not", "an array"}}).status, 400);
    // Malformed JSON is sent raw, since the post helper would encode a valid body.
    EXPECT_EQ(client().send("POST", "/_control/status", "{oops", "application/json").status, 400);
    Reply list = client().get("/_control/scenarios");
    ASSERT_TRUE(list.doc.is_array());
    EXPECT_GE(list.doc.size(), 5u);
}

TEST_F(AgentSimTest, VerificationHandsOutAPageThatSettlesTheAccount) {
    scenario("trial");
    // In the trial scenario an empty macAppleId still gets a verification page.
    Reply r = post("/verify-code", {{"macAppleId", ""}});
    ASSERT_EQ(r.doc["ok"], true);
    std::string url = r.doc["url"];
    std::string prefix = sim().base() + "/verify/";
    // rfind with position 0 checks only that the URL starts with the prefix.
    ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
    std::string page = "/verify/" + url.substr(prefix.size());
    EXPECT_EQ(client().get(page).status, 200);

    // The mismatch page sets verifyError; the ok page then sets verifiedAt and removes the error
    // and the deadline.
    client().form(page + "/mismatch");
    EXPECT_EQ(status()["rental"]["verifyError"], "appleid_mismatch");
    client().form(page + "/ok");
    json rental = status()["rental"];
    EXPECT_TRUE(rental.contains("verifiedAt"));
    EXPECT_FALSE(rental.contains("verifyError"));
    EXPECT_FALSE(rental.contains("verifyDeadline"));
    // A token that was never handed out gives 404.
    EXPECT_EQ(client().get("/verify/0123456789abcdef").status, 404);
}

TEST_F(AgentSimTest, VerificationWithoutAUsableAnswer) {
    scenario("unrented");
    EXPECT_FALSE(post("/verify-code", {{"macAppleId", "a@b.c"}}).doc.contains("url"));  // nobody rents the Mac
    scenario("trial");
    control("knobs", {{"verifyUnavailable", true}});
    EXPECT_FALSE(post("/verify-code", {{"macAppleId", "a@b.c"}}).doc.contains("url"));
    // A non-string or missing macAppleId is a 400, unlike the ok answers above that merely lack a
    // url.
    EXPECT_EQ(post("/verify-code", {{"macAppleId", 7}}).status, 400);
    EXPECT_EQ(post("/verify-code", json::object()).status, 400);
}

TEST_F(AgentSimTest, DiagnosticsAnswerACodeOrAnError) {
    Reply sent = post("/diag/send", {{"note", "点了换机备份，检查完又退回去了"}});
    ASSERT_EQ(sent.doc["ok"], true);
    EXPECT_TRUE(std::regex_match(sent.doc["code"].get<std::string>(), std::regex("D-[2-9A-HJ-NP-Z]{4}"))) << sent.body;

    control("knobs", {{"diagFailure", "日志太大，没传上去。"}});
    Reply failed = post("/diag/send", {{"note", ""}});
    EXPECT_EQ(failed.doc, json({{"ok", false}, {"error", "日志太大，没传上去。"}}));
    EXPECT_EQ(post("/diag/send", {{"note", nullptr}}).status, 400);

    // What the program sent is kept for end-to-end tests to read.
    json log = client().get("/_control/requests").doc;
    ASSERT_TRUE(log.is_array());
    // The log stores the path without its leading slash, and the diagnostics post is its first
    // entry, so control calls are not among the entries checked here.
    EXPECT_EQ(log[0]["path"], "diag/send");
    EXPECT_EQ(log[0]["body"]["note"], "点了换机备份，检查完又退回去了");
}

TEST_F(AgentSimTest, BodiesThatAreNotObjectsAreRefused) {
    // An empty body counts as {}, while an array or truncated JSON is a 400.
    EXPECT_EQ(client().send("POST", "/refresh", "", "application/json").doc["ok"], true);  // no body counts as {}
    EXPECT_EQ(client().send("POST", "/refresh", "[1]", "application/json").status, 400);
    EXPECT_EQ(client().send("POST", "/refresh", "{", "application/json").status, 400);
    EXPECT_EQ(client().get("/no/such/thing").status, 404);
}

// Every fault the program must survive, on the operations it names and no
// others; control and pages keep working meanwhile.
TEST_F(AgentSimTest, MisbehavesAsToldAndOnlyWhereTold) {
    scenario("rented-month");
    std::string good = client().get("/status").body;

    control("misbehave", {{"mode", "error500"}, {"paths", {"status"}}});
    Reply r500 = client().get("/status");
    EXPECT_EQ(r500.status, 500);
    // error500 changes only the status; the body is still the good document.
    EXPECT_EQ(r500.body, good);
    EXPECT_EQ(client().get("/os/upgrade").status, 200);  // not named, not touched

    control("misbehave", {{"mode", "garbage"}});
    // With no paths named, garbage hits every program operation, while control and the root page
    // still answer.
    EXPECT_TRUE(client().get("/status").doc.is_discarded());
    EXPECT_TRUE(client().get("/os/upgrade").doc.is_discarded());
    EXPECT_EQ(client().get("/_control").status, 200);
    EXPECT_EQ(client().get("/").status, 200);

    control("misbehave", {{"mode", "array"}});
    EXPECT_TRUE(client().get("/status").doc.is_array());

    control("misbehave", {{"mode", "close"}});
    // close drops the connection with no reply at all.
    EXPECT_FALSE(client().get("/status").answered);

    control("misbehave", {{"mode", "none"}});
    // Mode none restores the exact original body.
    EXPECT_EQ(client().get("/status").body, good);
}

TEST_F(AgentSimTest, MisbehaviourCanBeLimitedToAFewAnswers) {
    // count limits the fault to the next two answers; the third is normal again.
    control("misbehave", {{"mode", "error500"}, {"count", 2}});
    EXPECT_EQ(client().get("/status").status, 500);
    EXPECT_EQ(client().get("/status").status, 500);
    EXPECT_EQ(client().get("/status").status, 200);
}

TEST_F(AgentSimTest, SlowAnswersOutlastTheCallersPatience) {
    control("misbehave", {{"mode", "slow"}, {"seconds", 30}, {"paths", {"status"}}});
    // A 150 ms read timeout gives up long before the 30-second hold ends.
    client().raw().set_read_timeout(0, 150'000);
    EXPECT_FALSE(client().get("/status").answered);
    // The held answer goes out when the setting changes, so nothing lingers.
    control("misbehave", {{"mode", "none"}});
    // The timeout goes back to five seconds for the normal answer.
    client().raw().set_read_timeout(5);
    EXPECT_EQ(client().get("/status").status, 200);
}

}  // namespace
}  // namespace velbrin::simtest
