/*
 * Tests for the tenant panel built by TenantView from a TenantModel, a TenantViewState holding
 * local choices, a hardware line and TenantActions whose callbacks record into the fixture's
 * vectors. Most tests decode an agent status document into the model with show, build a fresh tree
 * and inspect its texts and buttons. Taps act on that tree, and their effects land in the view
 * state or in the test environment's workspace. The last test hosts the view in a ViewHost fed by
 * polls against the test server, to check when it rebuilds and that a hidden panel does no work.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/async_test.h"
#include "support/test_env.h"
#include "support/test_server.h"
#include "tenant/card_look.h"
#include "tenant/tenant_model.h"
#include "tenant/tenant_view.h"
#include "tenant_fixtures.h"
#include "view/accessible.h"
#include "view/host.h"
#include "view/inspector.h"
#include "view/tree.h"

namespace velbrin::tenant {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testdata::iso;

class TenantViewTest : public testing::AsyncTest {
protected:
    // The agent base points at the local test server so model polls reach it. The system version
    // is fixed, and systemOlderThan always answers false, so no backup row sees an older system.
    TenantViewTest() {
        t.env.config.agentBase = server.base();
        actions.openBackup = [this](BackupScreen s) { backupScreens.push_back(s); };
        actions.openMount = [this](bool toConnection) { mounts.push_back(toConnection); };
        actions.systemVersion = [] { return std::string("15.3.1"); };
        actions.systemOlderThan = [](const std::optional<std::string>&) { return false; };
    }

    // Every call builds a new view from the current model and local state, so each tree() reflects
    // changes made since the last one.
    view::View root() { return TenantView(model, local, "Mac mini · M2 · 16 GB", actions); }
    // The tree is 344 points wide with no fixed height.
    view::Tree tree() { return view::Tree::build(root(), {344, std::nullopt}); }

    // A healthy, rented document ending at `endsAt`.
    json rented(async::WallTime endsAt) const {
        // Starts from the full status fixture and replaces its rental with an active month lease
        // that began 30 days before endsAt; the lock is removed so the document carries none.
        json doc = testdata::fixtureJson("status_full.json");
        json& r = doc["rental"];
        r = {{"status", "active"},    {"kind", "month"},     {"startedAt", iso(endsAt - 24h * 30)},
             {"endsAt", iso(endsAt)}, {"monthPrice", 12800}, {"verifiedAt", iso(endsAt - 24h * 30)},
             {"tenantName", "林"}};
        doc.erase("lock");
        return doc;
    }
    // Goes through AgentStatus::decode, the same decoding a poll uses, before handing the status
    // to the model.
    void show(const json& doc) { model.setStatus(AgentStatus::decode(doc)); }

    testing::TestEnv t;
    testing::TestServer server;
    TenantModel model{t.env};
    TenantViewState local;
    TenantActions actions;
    std::vector<BackupScreen> backupScreens;
    std::vector<bool> mounts;
};

TEST_F(TenantViewTest, LayoutsInTheirOrder) {
    // Before loading or any status there is no text at all, and the only task is the one keyed
    // tenant.poll.
    EXPECT_EQ(inspect(tree()).texts().size(), 0u) << "before the first poll: only a spinner";
    EXPECT_EQ(inspect(tree()).taskKeys(), std::vector<std::string>{"tenant.poll"});

    // Loaded but without a status: the unmanaged header, the can't-connect line and the help
    // button show, and the rules button does not.
    model.setLoaded(true);
    view::Tree t = tree();
    EXPECT_TRUE(inspect(t).hasText("这台 Mac 由 velbrin 托管"));
    EXPECT_TRUE(inspect(t).hasText("连不上这台 Mac 上的 velbrin 后台服务，租期和环境暂时看不到。"));
    EXPECT_TRUE(inspect(t).button("遇到问题"));
    EXPECT_FALSE(inspect(t).button("使用规则"));

    // A rental ten days out brings the four section labels and both rental buttons, and it
    // replaces the unmanaged header.
    show(rented(async::now() + 24h * 10));
    t = tree();
    EXPECT_TRUE(inspect(t).hasText("租期"));
    EXPECT_TRUE(inspect(t).hasText("本机资源"));
    EXPECT_TRUE(inspect(t).hasText("环境"));
    EXPECT_TRUE(inspect(t).hasText("工具"));
    EXPECT_TRUE(inspect(t).button("使用规则"));
    EXPECT_TRUE(inspect(t).button("我的租用"));
    EXPECT_FALSE(inspect(t).hasText("这台 Mac 由 velbrin 托管"));

    // Tapping 更多 › flips detail in the local state; the rebuilt tree shows the detail page instead
    // of the cards, and ‹ 返回 clears detail again.
    ASSERT_TRUE(inspect(t).tap("更多 ›"));
    EXPECT_TRUE(local.detail());
    t = tree();
    EXPECT_TRUE(inspect(t).hasText("环境详情"));
    EXPECT_FALSE(inspect(t).hasText("租期"));
    ASSERT_TRUE(inspect(t).tap("‹ 返回"));
    EXPECT_FALSE(local.detail());
}

// An ended lease whose protectedUntil lies 50 minutes ahead is in grace: it reads expired, hides
// tools and the verified tag, and puts renewal in the notice.
TEST_F(TenantViewTest, GraceLeaseShowsNoToolsAndAnEndedRentalCountsAsNone) {
    json doc = rented(async::now() - 10min);
    doc["rental"]["status"] = "ended";
    doc["rental"]["protectedUntil"] = iso(async::now() + 50min);
    show(doc);
    view::Tree t = tree();
    EXPECT_TRUE(inspect(t).hasText("已到期"));
    EXPECT_FALSE(inspect(t).hasText("工具"));
    EXPECT_FALSE(inspect(t).hasText("✓ 已验证"));
    EXPECT_TRUE(inspect(t).button("续租 ↗")) << "grace without a lock offers renewal in the notice";

    // A lock due in 20 minutes replaces renewal with a disconnect notice. The loop keeps the live
    // flag of the last accessible item whose name contains that text.
    doc["lock"] = {{"locked", false}, {"lockAt", iso(async::now() + 20min)}};
    show(doc);
    t = tree();
    EXPECT_TRUE(inspect(t).containsText("会断开"));
    EXPECT_FALSE(inspect(t).button("续租 ↗")) << "the coming disconnect leaves no time to renew";
    bool noticeIsLive = false;
    for (const auto& item : view::accessibleItems(t))
        if (item.name.find("会断开") != std::string::npos) noticeIsLive = item.live;
    EXPECT_TRUE(noticeIsLive) << "a screen reader says the notice as soon as it appears";

    // With neither protectedUntil nor a lock, an ended rental is treated as no rental: the
    // unmanaged header comes back and the lease section goes.
    doc["rental"].erase("protectedUntil");
    doc.erase("lock");
    show(doc);
    t = tree();
    EXPECT_TRUE(inspect(t).hasText("这台 Mac 由 velbrin 托管"));
    EXPECT_FALSE(inspect(t).hasText("租期"));
}

TEST_F(TenantViewTest, ActionsReachTheirTargets) {
    show(rented(async::now() + 24h * 10));
    // One built tree serves every tap, because the results are read from the workspace's URL list
    // and not from a rebuilt tree.
    const view::Tree panel = tree();
    ASSERT_TRUE(inspect(panel).tap("我的租用"));
    ASSERT_TRUE(inspect(panel).tap("使用规则"));
    EXPECT_EQ(t.workspace.urls,
              (std::vector<std::string>{"https://velbrin.example/me", "https://velbrin.example/terms"}));
    // The fixture's disk is mounted over the relay with its backup running.
    ASSERT_TRUE(inspect(panel).tap("续租"));
    EXPECT_EQ(t.workspace.urls.back(), "https://velbrin.example/me");
    // Two 管理 › buttons are expected: one on the mount row and one on the backup row, matching the
    // mounted disk with its backup running.
    std::vector<view::ButtonInfo> manage;
    for (const auto& b : inspect(panel).buttons()) {
        if (b.label == "管理 ›") manage.push_back(b);
    }
    ASSERT_EQ(manage.size(), 2u);
}

TEST_F(TenantViewTest, RemainingTimeTurnsOnTheMinuteWithTheSameDocumentAndNothingRunsWhileClosed) {
    // The end lies 5 h 10 min 30.5 s ahead. After 1 s the remainder reads 5 h 10 min, and it drops
    // to 9 min once 30.5 s have passed.
    const async::WallTime end = async::now() + 5h + 10min + 30500ms;
    const json doc = rented(end);
    server.answer("GET", "/status", 200, doc.dump());
    int builds = 0;
    // The host counts its builds. It rebuilds from the lambda while shown and a watched object
    // changes.
    view::ViewHost host(
        [&] {
            ++builds;
            return root();
        },
        344);
    host.watch(model);
    host.watch(local);
    host.setShown(true);
    // The idle run lets the first poll answer, and one more second settles the text.
    loop.runUntilIdle();
    loop.advanceSeconds(1);
    ASSERT_TRUE(inspect(host.tree()).hasText("剩余 5 小时 10 分"));

    // Polls that bring the same document build nothing.
    const int settled = builds;
    loop.advanceSeconds(28);
    EXPECT_TRUE(inspect(host.tree()).hasText("剩余 5 小时 10 分"));
    EXPECT_EQ(builds, settled);
    EXPECT_GE(server.count("GET", "/status"), 6u);

    // These two seconds cross the 30.5-second mark with no new document. The minute change alone
    // makes the view rebuild, and the failure message prints the texts and the build count.
    loop.advanceSeconds(2);
    EXPECT_TRUE(inspect(host.tree()).hasText("剩余 5 小时 9 分"))
        << ::testing::PrintToString(inspect(host.tree()).texts()) << builds;

    // Detail is set and then the panel is hidden. Hiding clears detail, so the next opening starts
    // on the cards.
    local.setDetail(true);
    loop.runUntilIdle();
    host.setShown(false);
    EXPECT_FALSE(local.detail()) << "a closed panel opens again on its cards";
    loop.runUntilIdle();
    // With the panel closed, an hour of virtual time brings neither builds nor polls.
    const int buildsWhenClosed = builds;
    const std::size_t pollsWhenClosed = server.count("GET", "/status");
    loop.advanceSeconds(3600);
    EXPECT_EQ(builds, buildsWhenClosed);
    EXPECT_EQ(server.count("GET", "/status"), pollsWhenClosed);
}

}  // namespace
}  // namespace velbrin::tenant
