// The backup window's flow, the application updater and the macOS upgrade,
// end to end against the simulators.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "e2e_fixture.h"
#include "owner/app_state.h"
#include "sys/crypto.h"
#include "tenant/tenant_model.h"
#include "update/os_upgrade.h"
#include "update/updater.h"
#include "windows/backup_flow.h"

namespace velbrin::simtest {
namespace {

using tenant::TenantModel;
using update::UpdateState;
using windows::BackupFlow;

using FlowsE2ETest = E2ETest;

// The first backup runs from the enable screen. Enable moves the window from the space step to the
// first-backup step, then it follows the row key through checking, run and on, and goes home.
TEST_F(FlowsE2ETest, EnablingTheBackupRunsTheFirstBackupToItsEnd) {
    scenario("backup-first-run");
    TenantModel model(env());
    BackupFlow flow(env(), model);
    run(model.refresh());
    flow.start(BackupFlow::Screen::enable);
    ASSERT_EQ(flow.en(), BackupFlow::EnStep::space);

    flow.enable();
    ASSERT_TRUE(runUntil([&] { return !flow.busy(); }));
    EXPECT_EQ(flow.error(), "");
    EXPECT_EQ(flow.en(), BackupFlow::EnStep::first);
    // Enabling settles asynchronously, so this waits up to 10 s of virtual time for the model to
    // report checking.
    ASSERT_TRUE(runUntil([&] { return model.statusJson()["backupRowKey"] == "checking"; }, 10));

    std::vector<std::string> seen{"checking"};
    // Each pass moves both clocks 3 s, refreshes and ticks. The 400-pass cap allows 1200 s, well
    // beyond the 175 s the first backup needs.
    for (int step = 0; step < 400 && flow.screen() == BackupFlow::Screen::enable; ++step) {
        advanceBoth(3);
        run(model.refresh());
        flow.tick();
        const std::string key = model.statusJson()["backupRowKey"];
        // Only changes of key are kept, so seen holds the distinct sequence and no repeats.
        if (seen.back() != key) seen.push_back(key);
    }
    EXPECT_EQ(flow.screen(), BackupFlow::Screen::home) << "the window goes home once the first backup is done";
    EXPECT_EQ(seen, (std::vector<std::string>{"checking", "run", "on"}));
    const auto& backup = model.status()->localMount->backup;
    ASSERT_TRUE(backup && backup->lastSuccess);
    EXPECT_EQ(backup->state, "idle");
}

// The found backup is deleted. The flow watches its serial while the agent reports deleting, then
// stops watching and the list is asked for again.
TEST_F(FlowsE2ETest, DeletingAFoundBackupShowsTheEraseThenDropsItFromTheList) {
    scenario("backup-found");
    TenantModel model(env());
    BackupFlow flow(env(), model);
    run(model.refresh());
    ASSERT_TRUE(model.foundBackup());
    ASSERT_EQ(model.foundBackup()->serial, "F9KQ2L7XMD");

    flow.deleteBackup("F9KQ2L7XMD");
    ASSERT_TRUE(runUntil(
        [&] {
            const auto& s = model.status();
            return s && s->localMount && s->localMount->backup && s->localMount->backup->deleting;
        },
        10));
    EXPECT_EQ(model.status()->localMount->backup->deleting->serial, "F9KQ2L7XMD");
    EXPECT_EQ(flow.delWatch(), "F9KQ2L7XMD");

    // Deleting takes 10 s on the agent, so a few 3-second passes suffice. The 200-pass cap is 600
    // s.
    for (int step = 0; step < 200 && flow.delWatch(); ++step) {
        advanceBoth(3);
        run(model.refresh());
        flow.tick();
    }
    EXPECT_FALSE(flow.delWatch());
    EXPECT_FALSE(flow.delFail());
    ASSERT_TRUE(runUntil([&] { return model.backups().empty(); }, 10)) << "the list is asked for again";
    EXPECT_FALSE(model.foundBackup());
    // With the only found backup gone, the backup row reads off.
    EXPECT_EQ(model.statusJson()["backupRowKey"], "off");
}

TEST_F(FlowsE2ETest, APublishedVersionIsOfferedDownloadedAndVerifiedBeforeTheInstallerStep) {
    owner::AppState state(env());
    update::Updater updater(env());
    // The feed starts at version 1.0.0, so checking finds nothing newer and the update stays idle.
    run(updater.check(state, true), std::chrono::seconds(30));
    EXPECT_EQ(state.update().caseName(), std::string("idle")) << "the feed names this very version";

    platformControl("publish", {{"version", "1.2.0"}});
    run(updater.check(state, true));
    ASSERT_TRUE(state.update().is(UpdateState::Case::available));
    EXPECT_EQ(state.update().payload, "1.2.0");

    // This host has no package tool: everything up to the signature check
    // happens, and then the generic failure.
    run(updater.install(state));
    EXPECT_TRUE(state.update().is(UpdateState::Case::failed));
    EXPECT_EQ(state.update().payload, "更新失败，请稍后再试");
    // The downloaded package stays in the temp directory, and its SHA-256 equals the feed's
    // pkgSha256.
    const auto package = env().files.tempDir() / "Velbrin-1.2.0.pkg";
    ASSERT_TRUE(sys::Files::exists(package));
    const json feed = platform().get("/downloads/latest.json").doc;
    EXPECT_EQ(sys::sha256HexOfFile(package), feed.value("pkgSha256", ""));
}

// With badDigest the feed's digest cannot match. Install reports the incomplete-download message
// and deletes the package.
TEST_F(FlowsE2ETest, APackageWhoseDigestIsWrongIsRemovedAndReportedIncomplete) {
    owner::AppState state(env());
    update::Updater updater(env());
    platformControl("publish", {{"version", "1.2.0"}, {"badDigest", true}});
    run(updater.check(state, true));
    ASSERT_TRUE(state.update().is(UpdateState::Case::available));
    run(updater.install(state));
    EXPECT_EQ(state.update().payload, "下载的文件不完整，请再试一次");
    EXPECT_FALSE(sys::Files::exists(env().files.tempDir() / "Velbrin-1.2.0.pkg"));
    // Any entry left in the temp directory is reported as a failure, so cleanup must leave it
    // empty.
    for (const auto& entry : std::filesystem::directory_iterator(env().files.tempDir()))
        ADD_FAILURE() << "left behind: " << entry.path();
}

TEST_F(FlowsE2ETest, AnUpgradeDownloadsThenCountsDownToItsRestart) {
    // The scenario starts with 1.5 of 12.3 GB downloaded, a fraction of about 0.122, and no
    // deadline yet.
    scenario("upgrade-downloading");
    update::OSUpgrade upgrade(env(), "15.3.1");
    run(upgrade.refresh());
    EXPECT_EQ(upgrade.state(), "downloading");
    EXPECT_EQ(upgrade.target(), "15.4");
    EXPECT_TRUE(upgrade.active());
    ASSERT_TRUE(upgrade.fraction());
    EXPECT_NEAR(*upgrade.fraction(), 1.5 / 12.3, 1e-6);
    EXPECT_FALSE(upgrade.deadline());

    // Thirty-second steps, up to 400 of them, cover the roughly 127 s for the remaining 10.8 GB at
    // 85 MB/s, plus the wait until ready.
    for (int step = 0; step < 400 && upgrade.state() != "ready"; ++step) {
        advanceBoth(30);
        run(upgrade.refresh());
        ASSERT_TRUE(upgrade.active()) << upgrade.state();
    }
    ASSERT_EQ(upgrade.state(), "ready");
    ASSERT_TRUE(upgrade.deadline());
    const double left = std::chrono::duration<double>(*upgrade.deadline() - async::now()).count();
    EXPECT_GT(left, 0);
    EXPECT_LE(left, 600);
    // The countdown is minutes:seconds. 125 s before the deadline reads 2:05, and a time past it
    // is clamped to 0:00.
    EXPECT_EQ(upgrade.countdown(*upgrade.deadline() - std::chrono::seconds(125)), "2:05");
    EXPECT_EQ(upgrade.countdown(*upgrade.deadline() + std::chrono::seconds(5)), "0:00");
}

}  // namespace
}  // namespace velbrin::simtest
