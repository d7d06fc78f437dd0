/*
 * Checks that WindowHub makes each tool window once through a factory and then reuses it. It also
 * checks which windows may stay open together: backup and mount together, diagnostics alone.
 * Opening a window resets its flow, and backupVisible depends on both the window and the flow's
 * screen. A fake window logs each show and close, so the order of the hub's actions can be
 * compared as a list of strings.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/async_test.h"
#include "support/test_env.h"
#include "tenant/tenant_model.h"
#include "windows/window_hub.h"

namespace velbrin::windows {
namespace {

using Screen = BackupFlow::Screen;
using Stage = DiagFlow::Stage;

// A window that records what the hub did to it.
struct FakeWindow : HubWindow {
    // The log is held by reference and outlives the window, so the test can still read it after
    // the hub has closed or replaced a window.
    explicit FakeWindow(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    void show() override {
        shown = true;
        log.push_back("show " + name);
    }
    void close() override {
        shown = false;
        log.push_back("close " + name);
    }
    // A shown window counts as in view unless the test marks it covered.
    bool inView() const override { return shown && !covered; }

    std::vector<std::string>& log;
    std::string name;
    bool shown = false;
    bool covered = false;
};

class WindowHubTest : public testing::AsyncTest {
protected:
    // The factory counts the windows made per slot and keeps a raw pointer, so tests can flip
    // covered on a window the hub owns.
    std::unique_ptr<HubWindow> make(ToolSlot slot) {
        static const std::map<ToolSlot, std::string> names = {
            {ToolSlot::backup, "backup"}, {ToolSlot::mount, "mount"}, {ToolSlot::diag, "diag"}};
        ++made[slot];
        auto w = std::make_unique<FakeWindow>(log, names.at(slot));
        windows[slot] = w.get();
        return w;
    }

    testing::TestEnv t;
    tenant::TenantModel model{t.env};
    BackupFlow backup{t.env, model};
    DiagFlow diag{t.env};
    std::vector<std::string> log;
    std::map<ToolSlot, int> made;
    std::map<ToolSlot, FakeWindow*> windows;
    WindowHub hub{backup, diag, [this](ToolSlot s, WindowHub&) { return make(s); }};
};

// Each row gets a fresh hub with its own log. The before steps run first and their log is cleared,
// so only the act step's shows and closes are compared.
TEST_F(WindowHubTest, OpeningAndClosingRules) {
    struct Row {
        const char* name;
        std::function<void(WindowHub&)> before;
        std::function<void(WindowHub&)> act;
        std::vector<std::string> log;
    };
    const Row rows[] = {
        {"backup alone", {}, [](WindowHub& h) { h.openBackup(Screen::home); }, {"show backup"}},
        {"backup and mount stay together",
         [](WindowHub& h) { h.openBackup(Screen::home); },
         [](WindowHub& h) { h.openMount(); },
         {"show mount"}},
        {"diagnostics closes both",
         [](WindowHub& h) {
             h.openBackup(Screen::home);
             h.openMount(true);
         },
         [](WindowHub& h) { h.openDiag(); },
         {"close backup", "close mount", "show diag"}},
        {"diagnostics closes only windows that exist", {}, [](WindowHub& h) { h.openDiag(); }, {"show diag"}},
        {"backup closes diagnostics",
         [](WindowHub& h) { h.openDiag(); },
         [](WindowHub& h) { h.openBackup(Screen::enable); },
         {"close diag", "show backup"}},
        {"mount closes diagnostics",
         [](WindowHub& h) { h.openDiag(); },
         [](WindowHub& h) { h.openMount(); },
         {"close diag", "show mount"}},
        {"closeDiag without a window", {}, [](WindowHub& h) { h.closeDiag(); }, {}},
        {"closeDiag hides it", [](WindowHub& h) { h.openDiag(); }, [](WindowHub& h) { h.closeDiag(); }, {"close diag"}},
    };
    for (const auto& r : rows) {
        std::vector<std::string> runLog;
        WindowHub fresh(backup, diag, [&runLog](ToolSlot s, WindowHub&) -> std::unique_ptr<HubWindow> {
            // Indexed by the ToolSlot value, so it relies on backup, mount and diag being 0, 1 and
            // 2.
            const char* names[] = {"backup", "mount", "diag"};
            return std::make_unique<FakeWindow>(runLog, names[static_cast<int>(s)]);
        });
        if (r.before) r.before(fresh);
        runLog.clear();
        r.act(fresh);
        EXPECT_EQ(runLog, r.log) << r.name;
    }
}

TEST_F(WindowHubTest, WindowsAreMadeOnceAndReused) {
    hub.openBackup(Screen::home);
    hub.openBackup(Screen::migrate);
    hub.openDiag();
    hub.openDiag();
    hub.openBackup(Screen::home);
    EXPECT_EQ(made[ToolSlot::backup], 1);
    EXPECT_EQ(made[ToolSlot::diag], 1);
    EXPECT_EQ(made.count(ToolSlot::mount), 0u);
    EXPECT_TRUE(hub.made(ToolSlot::diag));
    EXPECT_FALSE(hub.made(ToolSlot::mount));
}

// Reopening backup resets both confirm flags and sets the asked screen, even though the window
// already exists.
TEST_F(WindowHubTest, OpenBackupResetsTheFlowToTheAskedScreen) {
    backup.setConfirmOff(true);
    backup.setConfirmDel("C02X");
    hub.openBackup(Screen::home);
    hub.openBackup(Screen::enable);
    EXPECT_EQ(backup.screen(), Screen::enable);
    EXPECT_FALSE(backup.confirmOff());
    EXPECT_FALSE(backup.confirmDel());
    EXPECT_EQ(made[ToolSlot::backup], 1);
}

// openDiag clears the stage, error and copied flag but keeps the note. While a send is in flight
// it leaves the stage as it is.
TEST_F(WindowHubTest, OpenDiagResetsTheFormButNotASendInFlight) {
    diag.setNote("检查完又退回去了");
    diag.setStage(Stage::fail);
    diag.setError("x");
    diag.setCopied(true);
    hub.openDiag();
    EXPECT_EQ(diag.stage(), Stage::form);
    EXPECT_EQ(diag.error(), "");
    EXPECT_FALSE(diag.copied());
    EXPECT_EQ(diag.note(), "检查完又退回去了");

    diag.setStage(Stage::sending);
    hub.openDiag();
    EXPECT_EQ(diag.stage(), Stage::sending);
}

// backupVisible needs all three: the window was made, it is in view, and the flow is on the home
// screen. Opening diagnostics closes the backup window, which makes it false again.
TEST_F(WindowHubTest, BackupVisibleOnlyOnTheHomeScreenInView) {
    EXPECT_FALSE(hub.backupVisible()) << "never opened";
    hub.openBackup(Screen::home);
    EXPECT_TRUE(hub.backupVisible());
    windows[ToolSlot::backup]->covered = true;
    EXPECT_FALSE(hub.backupVisible()) << "covered";
    windows[ToolSlot::backup]->covered = false;
    backup.setScreen(Screen::enable);
    EXPECT_FALSE(hub.backupVisible()) << "enable screen";
    backup.setScreen(Screen::migrate);
    EXPECT_FALSE(hub.backupVisible()) << "migrate screen";
    hub.openBackup(Screen::home);
    hub.openDiag();
    EXPECT_FALSE(hub.backupVisible()) << "closed by diagnostics";
}

}  // namespace
}  // namespace velbrin::windows
