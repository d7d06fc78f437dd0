/*
 * Renders each tenant card at the test loop's present and checks its visible texts, text colours
 * and buttons through the inspector. Table-driven cases start from one baseline and apply a small
 * edit, so each row shows how one field changes what a card says. For the lease card the baseline
 * is a month lease with 23 hours left; for the environment card it is a fault-free agent status.
 * The account card tests share a TenantModel that talks to a test server, so a verify answer must
 * be queued before startVerify runs. Pure helpers such as the notice text, the parenthesis joiner
 * and the environment alert list are checked directly as well as through the rendered tree.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/async_test.h"
#include "support/test_env.h"
#include "support/test_server.h"
#include "tenant/account_card.h"
#include "tenant/card_look.h"
#include "tenant/env_card.h"
#include "tenant/env_detail.h"
#include "tenant/lease_card.h"
#include "tenant/resources_card.h"
#include "tenant/tenant_model.h"
#include "tenant/top_notice.h"
#include "view/inspector.h"
#include "view/tree.h"

namespace velbrin::tenant {
namespace {

using namespace std::chrono_literals;
using view::Tree;

// Built at the loop's present, as a host would build it.
Tree build(const view::View& v) {
    view::HostState state;
    // The host state carries the loop's present, so relative phrases such as time left or minutes
    // ago are computed against the same clock the test used to set its times.
    state.now = async::now();
    return Tree::build(v, {344, std::nullopt}, state);
}

// Checks presence only; whether a button is enabled needs inspect(...).button(label)->enabled, as
// in PendingFaces.
bool hasButton(const Tree& t, const std::string& label) {
    return inspect(t).button(label).has_value();
}

// Fault-free baseline: platform ok, relay connected, speed cap applied, device management enrolled
// and LAN isolation on. The environment card expects zero alerts from it, and each EnvCard case
// breaks one or more of these fields.
AgentStatus healthy() {
    AgentStatus s;
    s.version = "2.4.1";
    s.platform.ok = true;
    s.relay = {"tokyo-2", true};
    s.network = {.capped = true, .capDown = 100, .capUp = 20};
    s.mdm.enrolled = true;
    s.lan = AgentStatus::LAN{true};
    s.uu.state = "installed";
    return s;
}

class CardTest : public testing::AsyncTest {
protected:
    async::WallTime now() const { return async::now(); }
    // The lease started 29 days ago and ends endsIn from now. rental(23h) falls in the last day
    // and shows the warning status word, while rental(240h) shows the in-use word.
    AgentStatus::Rental rental(std::chrono::seconds endsIn, std::optional<std::string> kind = "month") const {
        AgentStatus::Rental r;
        r.status = "active";
        r.kind = std::move(kind);
        r.startedAt = now() - 24h * 29;
        r.endsAt = now() + endsIn;
        // Prices are whole yen and the card groups the thousands, so 12800 shows as JP¥12,800.
        r.monthPrice = 12800;
        return r;
    }
};

// ---- lease card ----------------------------------------------------------------

struct LeaseCase {
    const char* name;
    // Applied to a fresh rental(23h) together with the now() the card is built at, so a case can
    // place endsAt or protectedUntil relative to it.
    std::function<void(AgentStatus::Rental&, async::WallTime now)> edit;
    std::vector<std::string> texts;   // all shown
    std::vector<std::string> absent;  // none shown
    // Whether the renew button is expected on the card.
    bool renewButton;
};

TEST_F(CardTest, LeaseCardReadsAsTheLeaseStands) {
    const std::vector<LeaseCase> cases = {
        {"23 hours left",
         [](auto&, auto) {},
         {"快到期", "剩余 23 小时 0 分", "退租记得带走需要的文件。到期 1 小时后这台 Mac 会被抹掉，无法找回。",
          "续了就不会被抹掉"},
         {"使用中"},
         true},
        {"renewed month", [](auto& r, auto) { r.renewed = true; }, {"已续租下一个月"}, {"续了就不会被抹掉"}, false},
        {"renewed week",
         [](auto& r, auto) {
             // A renewed week lease shows the generic renewed text, not the next-month wording
             // that a renewed month lease shows.
             r.renewed = true;
             r.kind = "week";
         },
         {"已续租"},
         {"已续租下一个月"},
         false},
        {"ten days left, month",
         [](auto& r, auto n) { r.endsAt = n + 24h * 10; },
         {"使用中", "剩余 10 天 0 小时", "月卡 · JP¥12,800"},
         {"快到期"},
         true},
        {"week price grouped",
         [](auto& r, auto n) {
             // Three days left keeps the lease out of the last-day warning, so only the price line
             // is under test; 3200 is grouped to JP¥3,200.
             r.endsAt = n + 24h * 3;
             r.kind = "week";
             r.weekPrice = 3200;
         },
         {"周卡 · JP¥3,200"},
         {},
         true},
        {"week without price",
         [](auto& r, auto n) {
             r.endsAt = n + 24h * 3;
             r.kind = "week";
         },
         {"周卡 · "},
         {},
         true},
        {"trial price",
         [](auto& r, auto n) {
             r.endsAt = n + 24h * 3;
             r.kind = "trial";
             // A trial shows the month price as a starting price per month, grouped up to
             // millions: 1280000 becomes JP¥1,280,000.
             r.monthPrice = 1280000;
         },
         {"JP¥1,280,000 / 月起"},
         {},
         true},
        {"no kind, no price",
         [](auto& r, auto n) {
             r.endsAt = n + 24h * 3;
             // With neither kind nor price the card falls back to the month label followed by an
             // empty price.
             r.kind.reset();
             r.monthPrice.reset();
         },
         {"月卡 · "},
         {},
         true},
        {"no endsAt counts as ended",
         [](auto& r, auto) { r.endsAt.reset(); },
         {"已到期"},
         {"快到期", "退租记得带走需要的文件。到期 1 小时后这台 Mac 会被抹掉，无法找回。"},
         true},
        {"protected",
         [](auto& r, auto n) {
             // Ten minutes past the end but protected for 50 more minutes, the card shows the
             // ended word plus the clock time until which renewing avoids the wipe, and it still
             // offers renew.
             r.endsAt = n - 10min;
             r.protectedUntil = n + 50min;
             r.status = "ended";
         },
         {"已到期", clockTime(now() + 50min) + " 前续租不抹盘"},
         {"续了就不会被抹掉"},
         true},
        {"paused",
         [](auto& r, auto n) {
             r.endsAt = n + 24h * 5;
             // An empty Paused record is enough to replace the in-use word with the paused-review
             // word.
             r.paused = AgentStatus::Paused{};
         },
         {"暂停核对中"},
         {"使用中"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh baseline, so one row's edit never leaks into the next.
        AgentStatus::Rental r = rental(23h);
        // The table, the edit and the card all read now(); the expected clock times match only
        // while that clock stays put during the loop.
        c.edit(r, now());
        const Tree t = build(leaseCardAt(r, now(), [] {}));
        for (const auto& text : c.texts) EXPECT_TRUE(inspect(t).hasText(text)) << text;
        for (const auto& text : c.absent) EXPECT_FALSE(inspect(t).hasText(text)) << text;
        EXPECT_EQ(hasButton(t, "续租"), c.renewButton);
    }
}

// The status word's colour follows urgency: 23 hours left uses the warning ink, and 240 hours uses
// the ok ink.
TEST_F(CardTest, LeaseCardShowsTheStatusWordOnItsTint) {
    const Tree t = build(leaseCardAt(rental(23h), now(), [] {}));
    ASSERT_TRUE(inspect(t).text("快到期"));
    EXPECT_EQ(inspect(t).text("快到期")->color, ui::warnInk);
    const Tree calm = build(leaseCardAt(rental(240h), now(), [] {}));
    ASSERT_TRUE(inspect(calm).text("使用中"));
    EXPECT_EQ(inspect(calm).text("使用中")->color, ui::okInk);
}

// ---- account card ----------------------------------------------------------------

class AccountCardTest : public CardTest {
protected:
    // Points the model at the test server, so the requests from startVerify and refresh reach the
    // answers queued on it.
    AccountCardTest() { t.env.config.agentBase = server.base(); }
    Tree card(const AgentStatus::Rental& r) {
        // The callbacks are no-ops; the card's verify face comes from the shared model's state,
        // not from these actions.
        return build(AccountCard(r, model, {.startVerify = [] {}, .openAccountSettings = [] {}, .loginName = "lily"}));
    }
    // Queues the agent's answer to the verify request and runs startVerify to completion. A 200
    // with a URL leaves the model waiting, and a 500 leaves it unavailable.
    void verifyAnswer(int status, const std::string& body) {
        server.answer("POST", "/verify-code", status, body);
        run(model.startVerify());
    }
    testing::TestEnv t;
    testing::TestServer server;
    // Built from t.env, which is declared first and so already exists when the model is
    // initialized.
    TenantModel model{t.env};
};

TEST_F(AccountCardTest, VerifiedFaceNamesTheTenantAndTheLocalAdministrator) {
    AgentStatus::Rental r = rental(240h);
    r.verifiedAt = now() - 1h;
    r.tenantName = "林小姐";
    Tree c = card(r);
    // The avatar shows the first character of the tenant's name.
    EXPECT_TRUE(inspect(c).hasText("林"));
    EXPECT_TRUE(inspect(c).hasText("林小姐"));
    EXPECT_TRUE(inspect(c).hasText("管理员 · lily"));
    EXPECT_TRUE(inspect(c).hasText("✓ 已验证"));

    r.tenantName.reset();
    c = card(r);
    EXPECT_TRUE(inspect(c).hasText("租")) << "the avatar letter of 租客";
    EXPECT_TRUE(inspect(c).hasText("租客"));

    // A lease in its grace period is not active: verified face, without the tag.
    r.status = "ended";
    r.verifiedAt.reset();
    r.protectedUntil = now() + 30min;
    c = card(r);
    EXPECT_TRUE(inspect(c).hasText("租客"));
    EXPECT_FALSE(inspect(c).hasText("✓ 已验证"));
}

TEST_F(AccountCardTest, PendingFaces) {
    AgentStatus::Rental r = rental(240h);

    Tree c = card(r);  // an Apple account is signed in (the model starts so)
    EXPECT_TRUE(inspect(c).hasText("未完成"));
    EXPECT_TRUE(inspect(c).hasText("登录 velbrin"));
    EXPECT_TRUE(inspect(c).hasText("需要使用这台 Mac 上的 Apple 账户登录。"));
    ASSERT_TRUE(inspect(c).button("通过 Apple 登录"));
    EXPECT_TRUE(inspect(c).button("通过 Apple 登录")->enabled);

    // A mismatch error from the last attempt switches the card to the mismatch face, which offers
    // both the settings button and the retry button.
    r.verifyError = "appleid_mismatch";
    c = card(r);
    EXPECT_TRUE(inspect(c).hasText("不一致"));
    EXPECT_TRUE(inspect(c).hasText("Mac 账户和 velbrin 账户不一致"));
    EXPECT_TRUE(hasButton(c, "打开系统设置"));
    EXPECT_TRUE(hasButton(c, "再验证一次"));

    // While the browser page is open, the mismatch of the last try is not shown.
    verifyAnswer(200, R"({"url": "https://velbrin.example/verify/abc"})");
    // Guards the checks that follow: they mean something only if the model really reached waiting.
    ASSERT_TRUE(model.verify().is(VerifyUI::Case::waiting));
    c = card(r);
    EXPECT_FALSE(inspect(c).hasText("不一致"));
    EXPECT_TRUE(hasButton(c, "在浏览器里完成登录后回到这里"));
}

TEST_F(AccountCardTest, UnavailableMessageAndDeadline) {
    AgentStatus::Rental r = rental(240h);
    // A deadline 90 min 30 s ahead is shown as 1 hour 30 minutes, with the seconds dropped.
    r.verifyDeadline = now() + 90min + 30s;
    // A 500 puts the model in the unavailable state, whose message the card shows in the error
    // colour.
    verifyAnswer(500, "{}");
    const Tree c = card(r);
    ASSERT_TRUE(inspect(c).text("没有连上平台，请稍后再试。"));
    EXPECT_EQ(inspect(c).text("没有连上平台，请稍后再试。")->color, view::Color::hex(0xC2304F));
    EXPECT_TRUE(inspect(c).hasText("请在 1 小时 30 分 内完成验证，超时会被关闭。"));
}

TEST_F(AccountCardTest, NotSignedInAsksForTheSystemSettings) {
    server.answer("GET", "/status", 200, "{}");
    run(model.refresh());  // no account preference files in the test home
    // The model starts out signed in, and only this refresh turns that off. The card then routes
    // to the system settings and offers no sign-in button.
    ASSERT_FALSE(model.appleSignedIn());
    const Tree c = card(rental(240h));
    EXPECT_TRUE(inspect(c).hasText("这台 Mac 还没登录 Apple 账户"));
    EXPECT_TRUE(inspect(c).hasText("需要使用注册 velbrin 相同的 Apple 账户。"));
    EXPECT_TRUE(hasButton(c, "打开系统设置"));
    EXPECT_FALSE(hasButton(c, "通过 Apple 登录"));
}

// ---- notice ----------------------------------------------------------------

TEST_F(CardTest, NoticeTextFirstMatchWins) {
    // Each later edit adds a condition that overrides the one before. A healthy status with no
    // rental has no notice, the protected grace notice gives way to paused, and paused gives way
    // to a pending lock.
    AgentStatus s = healthy();
    EXPECT_FALSE(topNoticeText(s));
    s.rental = rental(-10min);
    s.rental->protectedUntil = now() + 50min;
    EXPECT_EQ(topNoticeText(s),
              "租期已到，" + clockTime(now() + 50min) + " 前可以续租或备份资料，之后这台 Mac 会被抹掉");
    s.rental->paused = AgentStatus::Paused{};
    EXPECT_EQ(topNoticeText(s), "这台 Mac 已暂时锁住（账号停用、外网断开），核对完自动恢复");
    // Even unlocked, a lockAt 20 minutes ahead wins and names the disconnect time.
    s.lock = AgentStatus::Lock{.locked = false, .lockAt = now() + 20min};
    EXPECT_EQ(topNoticeText(s),
              "租期已到，Mac 连不上平台，" + clockTime(now() + 20min) + " 会断开（会注销，请先保存）");
}

TEST(KeepParenthesesTogether, JoinsEveryCharacterInsideTheParenthesis) {
    // U+2060 WORD JOINER goes between every pair of adjacent characters from the opening
    // full-width parenthesis to the closing one, so a line break never splits the parenthesised
    // part.
    const std::string j = "\u2060";
    EXPECT_EQ(keepParenthesesTogether("会断开（会注销）"), "会断开（" + j + "会" + j + "注" + j + "销" + j + "）");
    EXPECT_EQ(keepParenthesesTogether("无括号"), "无括号");
    // Several groups are joined independently, and the text between them stays breakable.
    EXPECT_EQ(keepParenthesesTogether("（a）b（c）"), "（" + j + "a" + j + "）b（" + j + "c" + j + "）");
}

// ---- environment ----------------------------------------------------------------

TEST_F(CardTest, EnvCardAlertsOneTextPerFaultInOrder) {
    const std::string platform = "和平台断开了，正在重连。超过 5 分钟又不是你造成的，算机主过错，会按天退你租金。";
    const std::string lan = "内网隔离没生效，正在自动恢复。改动系统的防火墙和网络设置算违规。";
    const std::string cap = "限速没生效，正在自动恢复。改动系统的网络设置算违规。";
    const std::string mdm = "设备管理被移除了。这一单会先暂停、人工核对。";
    struct Case {
        const char* name;
        std::function<void(AgentStatus&)> edit;
        std::vector<std::string> alerts;
    };
    // Every case starts from healthy(). A missing LAN record counts the same as LAN off, and
    // 'everything' expects the four alerts in the order platform, LAN, cap, device management.
    const std::vector<Case> cases = {
        {"healthy", [](AgentStatus&) {}, {}},
        {"no lan record", [](AgentStatus& s) { s.lan.reset(); }, {lan}},
        {"lan off", [](AgentStatus& s) { s.lan->on = false; }, {lan}},
        {"relay down raises nothing", [](AgentStatus& s) { s.relay.connected = false; }, {}},
        {"everything",
         [](AgentStatus& s) {
             s.platform.ok = false;
             s.lan.reset();
             s.network.capped = false;
             s.mdm.enrolled = false;
         },
         {platform, lan, cap, mdm}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AgentStatus s = healthy();
        c.edit(s);
        // The alert list is checked directly and then through the rendered card. The card's header
        // shows the normal word, or the alert count when there are alerts; four alerts show as "4
        // 项要注意".
        EXPECT_EQ(EnvCard::alertTexts(s, EnvCard::lanOn(s)), c.alerts);
        const Tree t = build(envCard(s, ui::idMonthLine, [] {}));
        EXPECT_TRUE(inspect(t).hasText(c.alerts.empty() ? "正常" : std::to_string(c.alerts.size()) + " 项要注意"));
        for (const auto& a : c.alerts) EXPECT_TRUE(inspect(t).hasText(a));
        // The more button is present whether or not there are alerts.
        EXPECT_TRUE(hasButton(t, "更多 ›"));
    }
}

TEST_F(CardTest, DetailRows) {
    AgentStatus s = healthy();
    // An age of 3 min 5 s renders as "3 分钟前", with the seconds dropped.
    s.platform.lastOk = now() - 3min - 5s;
    // Only the measured down speed is set, so the speed row shows 0M up, while the cap row shows
    // both configured limits.
    s.network.down = 96;
    s.city = "东京";
    EnvDetailActions actions{
        .back = [] {}, .openUserSettings = [] {}, .accent = ui::idMonthLine, .systemVersion = "15.3.1"};
    Tree t = build(envDetail(s, "Mac mini · M2 · 16 GB", actions));
    for (const std::string text :
         {"‹ 返回", "环境详情", "正常 · 3 分钟前", "中转 tokyo-2 已连上", "正常（velbrin 托管）", "下行 96M · 上行 0M",
          "下行 100M · 上行 20M", "已开启", "10.x\n172.16–31.x\n192.168.x", "Mac mini · M2 · 16 GB", "macOS 15.3",
          "东京", "velbrin-agent 2.4.1", "修改 ↗"}) {
        EXPECT_TRUE(inspect(t).hasText(text)) << text;
    }
    EXPECT_EQ(inspect(t).helps().size(), 1u);

    // Resetting platform to only ok drops lastOk, so the row shows the bare normal word without an
    // age.
    s.platform = {.ok = true};
    s.relay.connected = false;
    s.mdm.enrolled = false;
    s.lan.reset();
    s.network.capped = false;
    s.network.down.reset();
    s.city.reset();
    t = build(envDetail(s, "", actions));
    for (const std::string text : {"正常", "中转没连上，正在重连", "被移除了", "还没测速", "没生效，正在恢复", "—"}) {
        EXPECT_TRUE(inspect(t).hasText(text)) << text;
    }
    // With the platform down, the row switches to the disconnected, reconnecting phrase.
    s.platform.ok = false;
    EXPECT_TRUE(inspect(build(envDetail(s, "", actions))).hasText("断开了，正在重连"));
}

// ---- resources ----------------------------------------------------------------

TEST_F(CardTest, ResourcesSharesAndFigures) {
    // Figures are listed in display order: CPU, memory, disk.
    struct Case {
        Resources r;
        std::vector<std::string> figures;
    };
    // A zero total shows 0% rather than dividing by zero, and usage above the total is not
    // clamped: 103 of 100 shows 103%, and a CPU of 1.03 shows 103%.
    const std::vector<Case> cases = {
        {{}, {"0%", "0%", "0%"}},
        {{.cpu = 0.5, .memUsed = 8, .memTotal = 16, .diskUsed = 1, .diskTotal = 2}, {"50%", "50%", "50%"}},
        {{.cpu = 1.03, .memUsed = 5, .memTotal = 0, .diskUsed = 103, .diskTotal = 100}, {"103%", "0%", "103%"}},
    };
    for (const auto& c : cases) {
        const Tree t = build(resourcesCard(c.r, "Mac mini · M2"));
        std::vector<std::string> shown;
        for (const auto& text : inspect(t).texts()) {
            // Only texts ending in % are collected, so the card's other labels do not affect the
            // comparison.
            if (text.ends_with("%")) shown.push_back(text);
        }
        EXPECT_EQ(shown, c.figures);
        EXPECT_TRUE(inspect(t).hasText("Mac mini · M2"));
    }
}

}  // namespace
}  // namespace velbrin::tenant
