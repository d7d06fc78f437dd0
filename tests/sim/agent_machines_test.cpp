// The agent simulator's state machines, driven step by step on frozen time.
#include <gtest/gtest.h>

#include "agent_fixture.h"
#include "sys/iso8601.h"

namespace velbrin::simtest {
namespace {

// The install request switches the state to installing at once, since the first step checks after
// advancing zero seconds. After 5 s, 40 MB of 80 MB have arrived, which is 8 MB/s, so the download
// needs 10 s. Verify is under way by 11 s, install by 14 s, and the state is installed by 18 s.
TEST_F(AgentSimTest, UuInstallationDownloadsVerifiesAndInstalls) {
    EXPECT_EQ(status()["uu"], json({{"state", "none"}}));
    EXPECT_EQ(post("/uu/install").doc["ok"], true);

    // Each `advance` is added to the time already passed, not measured from the install request,
    // so the steps check at 0, 5, 11, 14 and 18 s.
    struct Step {
        double advance;
        json uu;
    } steps[] = {
        {0, {{"state", "installing"}, {"step", "download"}, {"done", 0}, {"total", 80'000'000}}},
        {5, {{"state", "installing"}, {"step", "download"}, {"done", 40'000'000}, {"total", 80'000'000}}},
        {6, {{"state", "installing"}, {"step", "verify"}, {"done", 80'000'000}, {"total", 80'000'000}}},
        {3, {{"state", "installing"}, {"step", "install"}, {"done", 80'000'000}, {"total", 80'000'000}}},
        {4, {{"state", "installed"}}},
    };
    for (const auto& s : steps) {
        advance(s.advance);
        // The streamed seconds name which step failed, since the same expectation runs five times.
        EXPECT_EQ(status()["uu"], s.uu) << "after +" << s.advance << " s";
    }
}

// The uuFailure knob's text becomes the failed state's error unchanged. Sixty seconds cover the 18
// s that a successful install takes above.
TEST_F(AgentSimTest, UuInstallationCanFail) {
    control("knobs", {{"uuFailure", "签名校验没通过"}});
    post("/uu/install");
    advance(60);
    EXPECT_EQ(status()["uu"], json({{"state", "failed"}, {"error", "签名校验没通过"}}));
    post("/uu/install");  // a retry starts over
    // No time is advanced, so a retry from failed enters installing immediately, just as the first
    // request did.
    EXPECT_EQ(status()["uu"]["state"], "installing");
}

// Enabling and asking for a run both answer plain ok. The run first spends under 15 s checking,
// then copies 9.6 GB at 60 MB/s, which is 160 s.
TEST_F(AgentSimTest, FirstBackupChecksRunsAndSucceeds) {
    scenario("backup-first-run");
    EXPECT_EQ(post("/local-mount/backup/enable").doc, json({{"ok", true}}));
    EXPECT_EQ(post("/local-mount/backup/now").doc, json({{"ok", true}}));
    json bk = status()["localMount"]["backup"];
    EXPECT_EQ(bk["enabled"], true);
    EXPECT_EQ(bk["state"], "checking");

    advance(15);
    bk = status()["localMount"]["backup"];
    EXPECT_EQ(bk["state"], "running");
    // The percent field is a fraction from 0 to 1, despite its name: 0 at the start, 0.5 at half.
    EXPECT_EQ(bk["progress"]["percent"], 0.0);
    EXPECT_EQ(bk["progress"]["totalBytes"], 9'600'000'000LL);

    advance(80);  // half of 9.6 GB at 60 MB/s
    bk = status()["localMount"]["backup"];
    EXPECT_DOUBLE_EQ(bk["progress"]["percent"].get<double>(), 0.5);
    // Bytes sent are 80 s × 60,000,000 B/s = 4.8 GB, matching the 0.5 fraction of 9.6 GB.
    EXPECT_EQ(bk["sent"], 4'800'000'000LL);
    EXPECT_EQ(bk["speed"], 60'000'000.0);
    EXPECT_FALSE(bk.contains("lastSuccess"));

    // At 160 s of copying the run is complete, so progress and sent disappear and lastSuccess
    // appears.
    advance(80);
    bk = status()["localMount"]["backup"];
    EXPECT_TRUE(bk.contains("lastSuccess"));
    EXPECT_NE(bk["state"], "running");
    EXPECT_FALSE(bk.contains("progress"));
    EXPECT_FALSE(bk.contains("sent"));
    // The list and the status agree: the single backup is current and verified, and its latest
    // date equals lastSuccess.
    json items = post("/local-mount/backup/list").doc["items"];
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]["current"], true);
    EXPECT_EQ(items[0]["verified"], true);
    EXPECT_EQ(items[0]["latest"], bk["lastSuccess"]);

    // The extra 15 s repeat the checking phase that preceded running on the first run.
    advance(86400 + 15);  // the daily run comes by itself
    EXPECT_EQ(status()["localMount"]["backup"]["state"], "running");
}

// The three refusals differ in shape. An unformatted disk gives ok false with code local_format. A
// knob failure gives an error with no code. No disk gives an error string with no code.
TEST_F(AgentSimTest, EnableAnswersTheWaysTheProgramTellsApart) {
    scenario("disk-not-ready");
    json refused = post("/local-mount/backup/enable").doc;
    EXPECT_EQ(refused["ok"], false);
    EXPECT_EQ(refused["code"], "local_format");

    // Marking the local disk ready removes the local_format refusal, so the enableFailure knob's
    // text is what surfaces next.
    control("status", {{"localMount", {{"backup", {{"local", {{"ready", true}}}}}}}});
    control("knobs", {{"enableFailure", "Time Machine 没响应。"}});
    EXPECT_EQ(post("/local-mount/backup/enable").doc, json({{"ok", false}, {"error", "Time Machine 没响应。"}}));

    scenario("unrented");  // no disk at all
    json noDisk = post("/local-mount/backup/enable").doc;
    EXPECT_EQ(noDisk["ok"], false);
    EXPECT_FALSE(noDisk.contains("code"));
    EXPECT_TRUE(noDisk["error"].is_string());
    // With no disk the backup list is an empty items array, not an error.
    EXPECT_EQ(post("/local-mount/backup/list").doc, json({{"items", json::array()}}));
}

TEST_F(AgentSimTest, BackupFailureCarriesItsErrorAndCode) {
    scenario("backup-running");
    // The backupFailure knob takes an object, and its error and errorCode are copied into the
    // backup status as they stand.
    control("knobs", {{"backupFailure", {{"error", "连不上备份盘"}, {"errorCode", "local_share"}}}});
    advance(600);
    json bk = status()["localMount"]["backup"];
    EXPECT_EQ(bk["state"], "failed");
    EXPECT_EQ(bk["error"], "连不上备份盘");
    EXPECT_EQ(bk["errorCode"], "local_share");
    // Disabling after a failure removes the state field altogether instead of resetting it to a
    // value.
    EXPECT_EQ(post("/local-mount/backup/disable").doc["ok"], true);
    bk = status()["localMount"]["backup"];
    EXPECT_EQ(bk["enabled"], false);
    EXPECT_FALSE(bk.contains("state"));
}

// With the mount idle, an hour passes and percent stays at the scenario's 0.35: the backup
// advances only while the disk is mounted.
TEST_F(AgentSimTest, NothingMovesWhileTheDiskIsAway) {
    scenario("backup-running");
    control("status", {{"localMount", {{"state", "idle"}}}});
    advance(3600);
    EXPECT_EQ(status()["localMount"]["backup"]["progress"]["percent"], 0.35);
}

// A delete counts done from 0 to total 100 in 10 s, which is 50 at 5 s. Afterwards deleting
// vanishes and only the other serial is listed.
TEST_F(AgentSimTest, DeletingABackupShowsProgressThenRemovesIt) {
    scenario("backup-found");
    EXPECT_EQ(post("/local-mount/backup/delete", {{"serial", "F9KQ2L7XMD"}}).doc["ok"], true);
    // Deleting is reported as an object with the serial and its done/total counters.
    EXPECT_EQ(status()["localMount"]["backup"]["deleting"],
              json({{"serial", "F9KQ2L7XMD"}, {"done", 0}, {"total", 100}}));
    EXPECT_EQ(post("/local-mount/backup/delete", {{"serial", "C02XL0AAJG5H"}}).doc["ok"], false);  // one at a time

    advance(5);
    EXPECT_EQ(status()["localMount"]["backup"]["deleting"]["done"], 50);
    advance(5);
    EXPECT_FALSE(status()["localMount"]["backup"].contains("deleting"));
    json items = post("/local-mount/backup/list").doc["items"];
    ASSERT_EQ(items.size(), 1u);  // the unverified one stays
    EXPECT_EQ(items[0]["serial"], "C02XL0AAJG5H");
}

// With the deleteFailure knob, the 10 s a delete takes end with deleting removed and deleteError
// recording the serial and the knob's text.
TEST_F(AgentSimTest, DeletingCanFailHalfWayOrBeRefused) {
    scenario("backup-found");
    control("knobs", {{"deleteFailure", "抹不掉：盘断开了"}});
    post("/local-mount/backup/delete", {{"serial", "F9KQ2L7XMD"}});
    advance(10);
    json bk = status()["localMount"]["backup"];
    EXPECT_FALSE(bk.contains("deleting"));
    EXPECT_EQ(bk["deleteError"], json({{"serial", "F9KQ2L7XMD"}, {"error", "抹不掉：盘断开了"}}));

    // An unknown serial is refused with ok false. In rented-month the Mac's own backup is refused
    // too. A body without serial is rejected at the HTTP level with 400.
    EXPECT_EQ(post("/local-mount/backup/delete", {{"serial", "NOPE"}}).doc["ok"], false);
    scenario("rented-month");
    EXPECT_EQ(post("/local-mount/backup/delete", {{"serial", "H4TX9ZQ1VM"}}).doc["ok"], false);  // this Mac's own
    EXPECT_EQ(post("/local-mount/backup/delete", json::object()).status, 400);
}

// Migration needs a backup to migrate from, so rented-month refuses it. When needPassword is set,
// opening without a password is refused and opening with one succeeds. The migration reaches done
// within 20 s.
TEST_F(AgentSimTest, MigrationOpensOnlyWithABackupToMigrateFrom) {
    scenario("rented-month");
    EXPECT_EQ(post("/local-mount/migration/open").doc["ok"], false);
    scenario("backup-found");
    control("status", {{"localMount", {{"backup", {{"needPassword", true}}}}}});
    EXPECT_EQ(post("/local-mount/migration/open").doc["ok"], false);
    EXPECT_EQ(post("/local-mount/migration/open", {{"password", "hunter2"}}).doc["ok"], true);
    advance(20);
    EXPECT_EQ(status()["localMount"]["migration"]["state"], "done");
}

TEST_F(AgentSimTest, MountConnectsOrReportsItCannot) {
    // Connecting takes 4 s. It is still connecting at 3 s and mounted at 4 s, reporting the path
    // and 38 ms latency.
    scenario("mount-connecting");
    advance(3);
    EXPECT_EQ(status()["localMount"]["state"], "connecting");
    advance(1);
    json lm = status()["localMount"];
    EXPECT_EQ(lm["state"], "mounted");
    EXPECT_EQ(lm["path"], "direct-ipv6");
    EXPECT_EQ(lm["latencyMs"], 38);

    scenario("mount-connecting");
    // The same 4 s end in unreachable instead, with a reason string.
    control("knobs", {{"mountOutcome", "unreachable"}});
    advance(4);
    lm = status()["localMount"];
    EXPECT_EQ(lm["state"], "unreachable");
    EXPECT_TRUE(lm["reason"].is_string());
}

// Flow: requested, then downloading after 5 s, then downloaded, then ready 4 s later with a
// deadline 600 s ahead. Installing starts once the deadline passes, and done follows 90 s after.
TEST_F(AgentSimTest, UpgradeDownloadsThenWaitsForItsDeadline) {
    EXPECT_EQ(client().get("/os/upgrade").doc, json({{"state", "none"}}));
    EXPECT_EQ(post("/os/upgrade", {{"target", "15.4"}}).doc["ok"], true);
    EXPECT_EQ(client().get("/os/upgrade").doc, json({{"state", "requested"}, {"target", "15.4"}}));

    advance(5);
    json up = client().get("/os/upgrade").doc;
    EXPECT_EQ(up["state"], "downloading");
    EXPECT_EQ(up["downloaded"], 0);

    // 12.3 GB at 85 MB/s takes about 144.7 s. Half of that, about 72.35 s, should show a fraction
    // of 0.5.
    advance(12'300'000'000.0 / 85'000'000 / 2);
    up = client().get("/os/upgrade").doc;
    EXPECT_NEAR(up["percent"].get<double>(), 0.5, 1e-6);
    EXPECT_EQ(up["total"], 12'300'000'000LL);
    EXPECT_EQ(up["speed"], 85'000'000);
    // A second request answers ok but leaves the running upgrade's target at 15.4.
    EXPECT_EQ(post("/os/upgrade", {{"target", "15.5"}}).doc["ok"], true);  // one upgrade at a time
    EXPECT_EQ(client().get("/os/upgrade").doc["target"], "15.4");

    // The remaining half plus a 1 s margin completes the download.
    advance(12'300'000'000.0 / 85'000'000 / 2 + 1);
    EXPECT_EQ(client().get("/os/upgrade").doc["state"], "downloaded");
    advance(4);
    up = client().get("/os/upgrade").doc;
    EXPECT_EQ(up["state"], "ready");
    EXPECT_NEAR(secondsAhead(up["deadline"]), 600, 5);

    advance(598);  // dates are whole seconds, so the deadline may fall up to one earlier
    EXPECT_EQ(client().get("/os/upgrade").doc["state"], "ready");
    // That makes 598 + 3 = 601 s since ready, one second past the 600 s deadline.
    advance(3);
    EXPECT_EQ(client().get("/os/upgrade").doc["state"], "installing");
    advance(90);
    EXPECT_EQ(client().get("/os/upgrade").doc["state"], "done");
    // A request with no target is rejected with 400.
    EXPECT_EQ(post("/os/upgrade", json::object()).status, 400);
}

TEST_F(AgentSimTest, UpgradeFailureIsReported) {
    // The upgradeFailure knob's text comes back in the failure field. An hour is enough for the
    // download to reach it.
    control("knobs", {{"upgradeFailure", "network connection lost during download"}});
    post("/os/upgrade", {{"target", "15.4"}});
    advance(3600);
    json up = client().get("/os/upgrade").doc;
    EXPECT_EQ(up["state"], "failed");
    EXPECT_EQ(up["failure"], "network connection lost during download");
}

TEST_F(AgentSimTest, LeaseRunsOutIntoGraceThenTheMacIsWiped) {
    // In ending-soon the lease ends 90 min ahead. One second past that it is ended, with
    // protection lasting one hour past endsAt.
    scenario("ending-soon");
    json rental = status()["rental"];
    auto ends = sys::parseInternetDateTime(rental["endsAt"].get<std::string>(), false);
    ASSERT_TRUE(ends);

    advance(90 * 60 + 1);
    rental = status()["rental"];
    EXPECT_EQ(rental["status"], "ended");
    EXPECT_EQ(rental["protectedUntil"], sys::formatInternetDateTime(*ends + std::chrono::hours(1)));
    EXPECT_FALSE(status().contains("lock"));  // the platform is reachable

    // Past protectedUntil the Mac is wiped. The rental and the mount vanish from status, and uu
    // returns to none.
    advance(3600);
    json s = status();
    EXPECT_FALSE(s.contains("rental"));
    EXPECT_FALSE(s.contains("localMount"));
    EXPECT_EQ(s["uu"], json({{"state", "none"}}));
}

TEST_F(AgentSimTest, RenewedLeaseRunsAnotherPeriod) {
    scenario("ending-soon");
    // A renewed lease stays active at its end. Renewed is cleared and endsAt moves forward 24 × 30
    // = 720 hours.
    control("status", {{"rental", {{"renewed", true}}}});
    std::string before = status()["rental"]["endsAt"];
    advance(90 * 60 + 1);
    json rental = status()["rental"];
    EXPECT_EQ(rental["status"], "active");
    EXPECT_EQ(rental["renewed"], false);
    auto a = sys::parseInternetDateTime(before, false);
    auto b = sys::parseInternetDateTime(rental["endsAt"].get<std::string>(), false);
    EXPECT_EQ(*b - *a, std::chrono::hours(24 * 30));
}

TEST_F(AgentSimTest, LockFallsAtItsTime) {
    // The locking scenario sets lockAt 20 minutes ahead and stays unlocked until then.
    scenario("locking");
    EXPECT_EQ(status()["lock"]["locked"], false);
    EXPECT_NEAR(secondsAhead(status()["lock"]["lockAt"]), 20 * 60, 5);
    advance(20 * 60 + 1);
    EXPECT_EQ(status()["lock"]["locked"], true);
}

TEST_F(AgentSimTest, ViolationsAppearOverTimeWithTheirOwnTimes) {
    scenario("violations");
    EXPECT_TRUE(status()["rental"]["violations"].empty());
    // At 100 s two violations exist, dated 45 s and 90 s after the start, which shows as −55 s and
    // −10 s relative to now.
    advance(100);
    json v = status()["rental"]["violations"];
    ASSERT_EQ(v.size(), 2u);
    EXPECT_NE(v[0]["id"], v[1]["id"]);
    EXPECT_EQ(v[0]["kind"], "lan_tampered");
    EXPECT_EQ(v[1]["kind"], "cap_removed");
    EXPECT_NEAR(secondsAhead(v[0]["at"]), -55, 3);
    EXPECT_NEAR(secondsAhead(v[1]["at"]), -10, 3);

    // A violation pushed through the control channel appears at once, with no advance needed.
    control("violation", {{"kind", "net_disabled"}, {"tier", "light"}});
    EXPECT_EQ(status()["rental"]["violations"].size(), 3u);
}

}  // namespace
}  // namespace velbrin::simtest
