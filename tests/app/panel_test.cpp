// The panel: which page the routing rule picks, the header's menu in each
// updater state, and the owner refresh that runs only while the panel shows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/panel_view.h"
#include "owner/device_credential.h"
#include "support/async_test.h"
#include "support/test_env.h"
#include "support/test_server.h"
#include "view/host.h"
#include "view/inspector.h"
#include "view/text.h"
#include "view/tree.h"

namespace velbrin::app {
namespace {

using owner::AppState;
using update::UpdateState;
using view::MenuItem;
using view::Tree;

constexpr const char* kMe = "/api/device/devices/me";

class Panel : public testing::AsyncTest {
protected:
    // Sends API calls to the local test server, so owner refreshes and bind-session calls land
    // there and can be counted.
    Panel() { te.env.config.apiOverride = server.base(); }

    // hostFacts reads `facts` at call time, so a test that reassigns facts changes the next build.
    // The other callbacks only count clicks, and tenantPage renders a marker text that identifies
    // the tenant page.
    PanelDeps deps(AppState& s) {
        return PanelDeps{.state = s,
                         .env = te.env,
                         .version = "1.2.3",
                         .hostFacts = [this] { return facts; },
                         .checkForUpdates = [this] { ++checks; },
                         .installUpdate = [this] { ++installs; },
                         .openDiagnostics = [this] { ++diagnostics; },
                         .showAbout = [] {},
                         .tenantPage = [] { return view::View(view::Text("tenant panel")); }};
    }

    // Builds only the header row at panel width and returns the menu of the first button that has
    // one. It records a failure and returns an empty list when no button has a menu.
    std::vector<MenuItem> menu(AppState& s) {
        const PanelDeps d = deps(s);
        const Tree t = Tree::build(HeaderRow(d), {kPanelWidth, std::nullopt});
        for (const auto& b : inspect(t).buttons()) {
            if (b.menu) return t.menuOf(b.id);
        }
        ADD_FAILURE() << "no menu";
        return {};
    }

    // Separators become "---", so a whole menu can be compared as one list of strings.
    static std::vector<std::string> titles(const std::vector<MenuItem>& items) {
        std::vector<std::string> out;
        for (const auto& i : items) out.push_back(i.kind == MenuItem::Kind::Separator ? "---" : i.title);
        return out;
    }

    testing::TestEnv te;
    testing::TestServer server;
    HostFacts facts;
    int checks = 0, installs = 0, diagnostics = 0;
};

// The cases fix the order of the rules. alreadyManaged picks tenant even when the device is
// unbound; a bound device with hostStatus "managed" picks tenant; other bound devices pick
// addHost; unbound devices pick bind whatever the host status.
TEST_F(Panel, TheFirstRoutingRuleThatHoldsPicksThePage) {
    struct Case {
        bool alreadyManaged, bound;
        std::string hostStatus;
        PanelPage page;
    };
    const std::vector<Case> cases = {
        {true, false, "unadded", PanelPage::tenant},  {true, true, "unadded", PanelPage::tenant},
        {false, true, "managed", PanelPage::tenant},  {false, true, "unadded", PanelPage::addHost},
        {false, true, "joining", PanelPage::addHost}, {false, false, "managed", PanelPage::bind},
        {false, false, "unadded", PanelPage::bind},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.alreadyManaged) + std::to_string(c.bound) + c.hostStatus);
        AppState s(te.env);
        s.stage({.bound = c.bound, .alreadyManaged = c.alreadyManaged, .hostStatus = c.hostStatus});
        EXPECT_EQ(routePage(s), c.page);
        const PanelDeps d = deps(s);
        const Tree t = Tree::build(PanelView(d), {kPanelWidth, std::nullopt});
        EXPECT_EQ(t.size().width, kPanelWidth);
        const char* marker = c.page == PanelPage::tenant    ? "tenant panel"
                             : c.page == PanelPage::addHost ? "未添加"
                                                            : "未绑定";
        // A "joining" host may show its own in-progress text instead of the add-host marker.
        EXPECT_TRUE(inspect(t).hasText(marker) || (c.hostStatus == "joining" && inspect(t).hasText("添加中")));
    }
}

// Each menu reads version, separator, the state's rows, separator, About. Only the failed state
// has two rows: its message and a retry.
TEST_F(Panel, TheMenuHasAnUpdateRowForEveryUpdaterState) {
    struct Case {
        UpdateState update;
        std::vector<std::string> rows;  // between the version and the About item
    };
    const std::vector<Case> cases = {
        {UpdateState::available("2.0.0"), {"更新到 2.0.0"}},
        {UpdateState::opened("2.0.0"), {"请在安装器里完成更新"}},
        {UpdateState::failed("下载失败"), {"下载失败", "重新检查更新"}},
        {UpdateState::idle(), {"检查更新"}},
        {UpdateState::checking(), {"正在检查更新…"}},
        {UpdateState::latest(), {"已是最新版本"}},
        {UpdateState::installing(), {"正在下载更新…"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.update.caseName());
        AppState s(te.env);
        s.setUpdate(c.update);
        std::vector<std::string> want{"velbrin 1.2.3", "---"};
        want.insert(want.end(), c.rows.begin(), c.rows.end());
        want.insert(want.end(), {"---", "关于 velbrin"});
        const auto items = menu(s);
        EXPECT_EQ(titles(items), want);
        // Every button except About is clicked, and the totals checked after the loop show which
        // rows act: the available row installs once, and the idle row and the failed state's retry
        // row check.
        for (const auto& item : items) {
            if (item.kind == MenuItem::Kind::Button && item.title != "关于 velbrin") item.action();
        }
    }
    EXPECT_EQ(installs, 1);
    EXPECT_EQ(checks, 2) << "检查更新 and 重新检查更新";
}

// The header's menu button is measured against its width in the idle state: it grows only when an
// available update adds its dot.
TEST_F(Panel, TheUpdateDotShowsOnlyWhenAnUpdateIsAvailable) {
    auto dotWidth = [this](UpdateState u) {
        AppState s(te.env);
        s.setUpdate(std::move(u));
        const PanelDeps d = deps(s);
        const Tree t = Tree::build(HeaderRow(d), {kPanelWidth, std::nullopt});
        for (const auto& b : inspect(t).buttons()) {
            if (b.menu) return b.frame.width;
        }
        return 0.0;
    };
    const double plain = dotWidth(UpdateState::idle());
    EXPECT_GT(dotWidth(UpdateState::available("2.0.0")), plain);
    EXPECT_EQ(dotWidth(UpdateState::failed("x")), plain);
    EXPECT_EQ(dotWidth(UpdateState::latest()), plain);
}

// A managed Mac adds the diagnostics item between the update row and About: 7 titles, where an
// unmanaged Mac has 5. By that order, items[4] is the diagnostics item.
TEST_F(Panel, AManagedMacHasDiagnosticsAndAHostPillWithItsTooltip) {
    AppState s(te.env);
    s.stage({.alreadyManaged = true});
    facts = {.label = "velbrin 4827 · 东京", .name = "velbrin 4827", .city = "东京"};
    const auto items = menu(s);
    EXPECT_EQ(titles(items), (std::vector<std::string>{"velbrin 1.2.3", "---", "检查更新", "---", "发送诊断信息…",
                                                       "---", "关于 velbrin"}));
    items[4].action();
    EXPECT_EQ(diagnostics, 1);
    const PanelDeps d = deps(s);
    Tree t = Tree::build(HeaderRow(d), {kPanelWidth, std::nullopt});
    EXPECT_TRUE(inspect(t).hasText("velbrin 4827 · 东京"));
    EXPECT_EQ(inspect(t).helps(), std::vector<std::string>{"这台 Mac 的电脑名：velbrin 4827（Mac · 东京）"});

    // With an empty label the host pill and its tooltip go away, but the diagnostics item stays,
    // because it follows the managed state and not the facts.
    facts = {.label = "", .name = "n", .city = std::nullopt};
    t = Tree::build(HeaderRow(d), {kPanelWidth, std::nullopt});
    EXPECT_TRUE(inspect(t).helps().empty()) << "no pill for an empty label";
    EXPECT_EQ(titles(menu(s)).size(), 7u) << "the diagnostics item stays";

    AppState unmanaged(te.env);
    facts = {.label = "velbrin 4827", .name = "velbrin 4827", .city = std::nullopt};
    const PanelDeps plain = deps(unmanaged);
    t = Tree::build(HeaderRow(plain), {kPanelWidth, std::nullopt});
    EXPECT_FALSE(inspect(t).hasText("velbrin 4827")) << "no pill on a Mac that is not managed";
    EXPECT_EQ(titles(menu(unmanaged)).size(), 5u);
}

TEST_F(Panel, TheOwnerRefreshRunsEveryEightSecondsOnlyWhileShownAndARefreshCanSwitchThePage) {
    // With a saved credential, showing the panel fetches kMe, and the answer's hostStatus picks
    // the page.
    owner::DeviceCredential::save(te.env, "c2HnmnD0DLXtG5HojN8iFCViWDUjy0VnamY0XMJtU8N");
    server.answer("GET", kMe, 200, R"({"id":"d1","ownerAgreed":true,"hostStatus":"unadded"})");
    server.answer("GET", "/api/device/devices/me/payout", 200, R"({"status":"active"})");
    AppState s(te.env);
    const PanelDeps d = deps(s);
    view::ViewHost host([&d] { return PanelView(d); }, kPanelWidth);
    host.watch(s);

    loop.advanceSeconds(30);
    EXPECT_EQ(server.count("GET", kMe), 0u) << "nothing while the panel is closed";

    // Showing the panel fetches at once. Then it fetches every 8 s, so 7.5 s later nothing new has
    // come and at 8.5 s the second fetch has.
    host.setShown(true);
    loop.runUntilIdle();
    EXPECT_EQ(server.count("GET", kMe), 1u) << "at once";
    // A bound device whose host is "unadded" routes to the add-host page.
    EXPECT_TRUE(inspect(host.tree()).hasText("未添加"));
    loop.advanceSeconds(7.5);
    EXPECT_EQ(server.count("GET", kMe), 1u);
    loop.advanceSeconds(1);
    EXPECT_EQ(server.count("GET", kMe), 2u) << "about 8 s later";
    loop.advanceSeconds(8);
    EXPECT_EQ(server.count("GET", kMe), 3u) << "about 16 s";

    // Hiding ends the refresh loop: after 40 more seconds the count is still 3.
    host.setShown(false);
    loop.advanceSeconds(40);
    EXPECT_EQ(server.count("GET", kMe), 3u) << "the loop ends with the panel";

    // The new canned answer says "managed". Reopening fetches at once, and the page is rebuilt
    // into the tenant panel without closing it again.
    server.clear();
    server.answer("GET", kMe, 200, R"({"id":"d1","ownerAgreed":true,"hostStatus":"managed"})");
    host.setShown(true);
    loop.runUntilIdle();
    EXPECT_EQ(server.count("GET", kMe), 1u);
    loop.runUntilIdle();
    EXPECT_EQ(s.hostStatus(), "managed");
    EXPECT_TRUE(inspect(host.tree()).hasText("tenant panel")) << "switched without reopening";
}

// Every owner refresh flips `checking` and probes the free disk space again;
// a page that shows neither is not rebuilt for them, one that shows
// `checking` (the conditions card's spinner) is.
TEST_F(Panel, RefreshesRebuildOnlyThePagesThatShowWhatMoved) {
    // "managed" routes to the tenant page, which shows neither value. "unadded" shows the
    // conditions card, whose spinner follows `checking`.
    struct Case {
        const char* hostStatus;
        bool showsChecking;
    } cases[] = {{"managed", false}, {"unadded", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hostStatus);
        owner::DeviceCredential::save(te.env, "c2HnmnD0DLXtG5HojN8iFCViWDUjy0VnamY0XMJtU8N");
        server.clear();
        server.answer("GET", kMe, 200,
                      std::string(R"({"id":"d1","ownerAgreed":true,"ownerType":"managed","hostStatus":")") +
                          c.hostStatus + R"("})");
        server.answer("GET", "/api/device/devices/me/payout", 200, R"({"status":"active"})");
        AppState s(te.env);
        // Staging the conditions step is what puts the conditions card on the page for the unadded
        // host.
        s.stage({.typeChosen = true, .payout = std::string("active"), .setupStep = owner::SetupStep::conditions});
        const PanelDeps d = deps(s);
        int builds = 0;
        view::ViewHost host(
            [&] {
                ++builds;
                return PanelView(d);
            },
            kPanelWidth);
        host.watch(s);
        host.setShown(true);
        // By 20 s the refreshes at 0, 8 and 16 s have landed, so the page and the build count have
        // settled.
        loop.advanceSeconds(20);  // the first refreshes have brought what they bring
        ASSERT_EQ(inspect(host.tree()).hasText("tenant panel"), !c.showsChecking);
        const int settled = builds;

        // The five refreshes in these 40 s and the staged changes below all count against
        // `settled`. For the tenant page none of them may add a build.
        loop.advanceSeconds(40);  // five more refreshes
        owner::MachineInfo m = s.machine();
        m.diskFree += 4096;
        s.stage({.machine = m});
        // checking is set and then cleared with a drain between, so each change reaches the host
        // on its own.
        s.stage({.checking = true});
        loop.runUntilIdle();
        s.stage({.checking = false});
        loop.runUntilIdle();
        if (c.showsChecking) {
            EXPECT_GT(builds, settled);
        } else {
            EXPECT_EQ(builds, settled) << "nothing the tenant panel shows moved";
        }
        host.setShown(false);
    }
}

// Showing the bind page starts a bind session with one POST and then polls its status; there are
// two polls in the first four seconds.
TEST_F(Panel, TheBindSessionRunsWhileTheBindPageShowsAndStopsWithThePanel) {
    server.answer("POST", "/api/device/bind-sessions", 200,
                  R"({"code":"C1","url":"https://velbrin.example/b/C1","expiresIn":300})");
    server.answer("GET", "/api/device/bind-sessions/C1/status", 200, R"({"status":"pending"})");
    AppState s(te.env);
    const PanelDeps d = deps(s);
    view::ViewHost host([&d] { return PanelView(d); }, kPanelWidth);
    host.watch(s);
    host.setShown(true);
    loop.runUntilIdle();
    EXPECT_EQ(server.count("POST", "/api/device/bind-sessions"), 1u);
    EXPECT_EQ(s.bindPhase(), owner::BindPhase::waitingScan);
    // The QR code is the page's only accessibility label.
    EXPECT_EQ(inspect(host.tree()).accessibilityLabels(), std::vector<std::string>{"绑定二维码"});
    loop.advanceSeconds(4);
    const std::size_t polls = server.count("GET", "/api/device/bind-sessions/C1/status");
    EXPECT_EQ(polls, 2u);

    host.setShown(false);
    // The bind task is already done right after setShown(false), with no turn of the loop, and no
    // poll comes in the next 60 s.
    EXPECT_TRUE(s.bindTask().done()) << "closing the panel stops the session's polling";
    loop.advanceSeconds(60);
    EXPECT_EQ(server.count("GET", "/api/device/bind-sessions/C1/status"), polls);
}

}  // namespace
}  // namespace velbrin::app
