// The tenant's side end to end: the model's refresh over the agent's
// scenarios, the reminders, the UU install, the backup list, and an agent
// that misbehaves for a while.

#include <gtest/gtest.h>

#include <chrono>

#include "e2e_fixture.h"
#include "tenant/tenant_model.h"

namespace velbrin::simtest {
namespace {

using tenant::TenantModel;

using TenantE2ETest = E2ETest;

// Expected reading of one agent scenario. Each field is compared with what the model exposes after
// a single refresh.
struct ScenarioCase {
    const char* scenario;
    const char* rentalStatus;  // "" when there is no lease
    const char* mountState;    // "" when there is no disk
    const char* uuState;
    const char* backupRowKey;
    const char* foundSerial;  // "" when nothing is offered for migration
};

// Each scenario gets a fresh model, so a cached backup list or scheduled reminder from the
// previous scenario cannot carry over. SCOPED_TRACE tags any failure with the scenario's name.
TEST_F(TenantE2ETest, RefreshDecodesEachScenarioAsTheViewsReadIt) {
    const ScenarioCase cases[] = {
        {"unrented", "", "", "none", "off", ""},
        {"rented-month", "active", "mounted", "installed", "on", ""},
        {"ending-soon", "active", "mounted", "installed", "on", ""},
        {"backup-found", "active", "mounted", "installed", "found", "F9KQ2L7XMD"},
        {"backup-first-run", "active", "mounted", "installed", "off", ""},
        {"uu-installing", "active", "mounted", "installing", "on", ""},
        {"mount-unreachable", "active", "unreachable", "installed", "off", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        scenario(c.scenario);
        TenantModel model(env());
        run(model.refresh());
        ASSERT_TRUE(model.loaded());
        // On failure the agent's raw /status body is printed, which shows whether the model
        // misread the answer or the agent answered differently.
        ASSERT_TRUE(model.status()) << agent().get("/status").body;
        const json out = model.statusJson();
        EXPECT_EQ(out["status"].is_object(), true);

        const auto& rental = model.status()->rental;
        // An absent rental or mount compares as "", so one check covers both whether the part is
        // present and its value.
        EXPECT_EQ(rental ? rental->status : "", c.rentalStatus);
        const auto& mount = model.status()->localMount;
        EXPECT_EQ(mount ? mount->state : "", c.mountState);
        EXPECT_EQ(model.status()->uu.state, c.uuState);
        // In these scenarios the backup row reads "found" only in backup-found. It reads "off"
        // when unrented, on a first run or with an unreachable mount, and "on" otherwise.
        EXPECT_EQ(out["backupRowKey"], c.backupRowKey);
        const auto found = model.foundBackup();
        EXPECT_EQ(found ? found->serial : "", c.foundSerial);
        // The host label is the same in every scenario listed here.
        EXPECT_EQ(out["hostLabel"], "studio-7 · 东京");
        // A disk that is not mounted is never asked for its backups.
        if (std::string(c.mountState) != "mounted") EXPECT_TRUE(model.backups().empty());
    }
}

TEST_F(TenantE2ETest, AnEndingLeaseSchedulesTheOneHourReminderOnce) {
    scenario("ending-soon");
    TenantModel model(env());
    run(model.refresh());
    ASSERT_TRUE(model.status() && model.status()->rental && model.status()->rental->endsAt);
    // endsAt is checked against the manual loop's fixed wall start, so the reminder delays below
    // are exact and not read off a real clock.
    EXPECT_EQ(*model.status()->rental->endsAt, async::ManualLoop::defaultWallStart() + std::chrono::minutes(90));

    // 24 hours before is long past; one hour before is 30 minutes from now.
    ASSERT_EQ(sandbox.notifier.added.size(), 1u);
    EXPECT_EQ(sandbox.notifier.added[0].identifier, "rm-1h");
    // value_or(-1) makes a reminder without a delay fail the comparison. The one-second tolerance
    // absorbs rounding of the delay.
    EXPECT_NEAR(sandbox.notifier.added[0].afterSeconds.value_or(-1), 30 * 60, 1);

    // The end date is unchanged here. The notifier keeps every add, so its count would show a
    // duplicate reminder.
    run(model.refresh());
    EXPECT_EQ(sandbox.notifier.added.size(), 1u) << "the same end date is not scheduled again";

    // The tenant renews: a later end replaces both reminders.
    agentControl("status", {{"rental", {{"endsAt", "2026-11-22T00:00:00Z"}, {"renewed", true}}}});
    run(model.refresh());
    // The list only grows: entry 0 is the earlier one-hour reminder, and entries 1 and 2 are the
    // two added for the renewed end.
    ASSERT_EQ(sandbox.notifier.added.size(), 3u);
    EXPECT_EQ(sandbox.notifier.added[1].identifier, "rm-24h");
    EXPECT_NEAR(sandbox.notifier.added[1].afterSeconds.value_or(-1), 24 * 3600, 1);
}

TEST_F(TenantE2ETest, InstallingUUMovesTheAgentsMachineUntilInstalled) {
    scenario("unrented");
    TenantModel model(env());
    run(model.refresh());
    ASSERT_TRUE(model.status());
    ASSERT_EQ(model.status()->uu.state, "none");

    run(model.installUU());
    ASSERT_TRUE(model.status());
    EXPECT_EQ(model.status()->uu.state, "installing");
    // uuStarting is the model's own pending flag; it drops as soon as the agent's report says
    // installing.
    EXPECT_FALSE(model.uuStarting()) << "the agent's own report takes over at once";

    std::string state;
    // The loop advances 5 seconds per step for at most 200 steps, so an install that never
    // finishes fails instead of hanging.
    for (int step = 0; step < 200 && state != "installed"; ++step) {
        advanceBoth(5);
        run(model.refresh());
        ASSERT_TRUE(model.status());
        state = model.status()->uu.state;
        // Only installing or installed may show on the way, so a fall back to none or any other
        // state fails at once.
        ASSERT_TRUE(state == "installing" || state == "installed") << state;
    }
    EXPECT_EQ(state, "installed");
    EXPECT_FALSE(model.uuStarting());
}

TEST_F(TenantE2ETest, TheBackupListIsAskedAtMostOnceAMinuteUnlessForced) {
    scenario("backup-found");
    TenantModel model(env());
    run(model.refresh());
    // The backup-found scenario lists a verified backup and an unverified iMac one, and only the
    // verified one is kept.
    ASSERT_EQ(model.backups().size(), 1u) << "the unverified iMac backup is not offered";

    // This replaces the agent's list with one verified backup and one unverified backup.
    agentControl("backups", json::array({{{"serial", "NEW1SERIAL"},
                                          {"computerName", "另一台 Mac"},
                                          {"model", "Mac mini"},
                                          {"latest", "2026-11-19T12:00:00Z"},
                                          {"sizeBytes", 1000},
                                          {"osVersion", "15.4"},
                                          {"verified", true},
                                          {"current", false}},
                                         {{"serial", "UNVERIFIED1"},
                                          {"computerName", "半截备份"},
                                          {"latest", "2026-11-19T13:00:00Z"},
                                          {"verified", false},
                                          {"current", false}}}));
    run(model.refresh());
    ASSERT_EQ(model.backups().size(), 1u);
    // A refresh within the minute reuses the cached list, so the old serial is still the only
    // entry.
    EXPECT_EQ(model.backups()[0].serial, "F9KQ2L7XMD") << "the list is not asked for again within a minute";

    // loadBackups(true) skips the one-minute limit. The new list again drops the unverified entry,
    // and foundBackup follows the new list.
    run(model.loadBackups(true));
    ASSERT_EQ(model.backups().size(), 1u) << "unverified backups are not offered";
    EXPECT_EQ(model.backups()[0].serial, "NEW1SERIAL");
    ASSERT_TRUE(model.foundBackup());
    EXPECT_EQ(model.foundBackup()->serial, "NEW1SERIAL");
}

// One way for the agent to spoil its answer; seconds is a delay and is set only for "slow".
struct Misbehaviour {
    const char* mode;
    double seconds;
};

TEST_F(TenantE2ETest, AMisbehavingAgentLeavesTheModelConsistentAndTheNextRefreshRecovers) {
    // "slow" delays the answer by 8 seconds, and the test expects that to end like the broken
    // answers: no status.
    const Misbehaviour cases[] = {{"garbage", 0}, {"error500", 0}, {"close", 0}, {"array", 0}, {"slow", 8}};
    for (const auto& m : cases) {
        SCOPED_TRACE(m.mode);
        scenario("backup-found");
        TenantModel model(env());
        // count 1 spoils only the next /status answer, which is why the second refresh below gets
        // a normal one.
        json rule = {{"mode", m.mode}, {"paths", {"status"}}, {"count", 1}};
        if (m.seconds > 0) rule["seconds"] = m.seconds;
        agentControl("misbehave", rule);

        run(model.refresh());
        EXPECT_TRUE(model.loaded());
        if (std::string(m.mode) == "error500") {
            // The status of the answer is not read: its body is a whole status document.
            EXPECT_TRUE(model.status());
        } else {
            // In every mode but error500 no status is kept. The model still counts as loaded, and
            // the backup row falls back to "off".
            EXPECT_FALSE(model.status());
            EXPECT_TRUE(model.backups().empty()) << "no status, no mounted disk to list";
            EXPECT_EQ(model.statusJson()["backupRowKey"], "off");
        }

        // Recovery uses the same model instance, so this also shows that a failed refresh leaves
        // nothing that blocks the next one.
        run(model.refresh());
        ASSERT_TRUE(model.status());
        EXPECT_EQ(model.backups().size(), 1u);
        EXPECT_EQ(model.statusJson()["backupRowKey"], "found");
    }
}

}  // namespace
}  // namespace velbrin::simtest
