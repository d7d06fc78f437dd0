// The owner's pages as view trees: which card, which texts, which buttons are
// enabled, and what a click asks for.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "owner/add_host_page.h"
#include "owner/bind_page.h"
#include "support/async_test.h"
#include "support/test_env.h"
#include "ui/palette.h"
#include "view/inspector.h"
#include "view/tree.h"

namespace velbrin::owner {
namespace {

using view::Tree;

// te is declared before state, so te.env exists when state is built on it. Its workspace records
// the panes and URLs that pages open.
class OwnerPages : public testing::AsyncTest {
protected:
    OwnerPages() : state(te.env) {}

    // Lays out at width 344 with no fixed height, the same for every page built here.
    Tree build(const view::View& v) { return Tree::build(v, {344.0, std::nullopt}); }
    Tree bindPage() { return build(BindPage(state, te.env)); }
    Tree addHost() { return build(AddHostPage(state, te.env)); }

    // A missing button fails the test here and also returns false, so a case that expects the
    // button enabled fails twice rather than passing by accident.
    static bool enabled(const Tree& t, std::string_view label) {
        auto b = inspect(t).button(label);
        EXPECT_TRUE(b) << "no button " << label;
        return b && b->enabled;
    }

    testing::TestEnv te;
    AppState state;
};

// Every item true, which ready() accepts.
ManagedResult allMet() {
    ManagedResult m;
    for (ManagedItem i : kAllManagedItems) m.ok[i] = true;
    return m;
}

// Each case stages a phase and an optional link, then checks the texts shown and absent, the exact
// button labels in order, the number of ticks, and whether the QR code is drawn. The QR code
// appears while waiting for a scan whenever a link is staged, even one that is not a URL. The
// browser button appears only for a link that looks like a URL. A scanned session ticks two steps.
TEST_F(OwnerPages, TheBindPageShowsWhatEachPhaseCallsFor) {
    struct Case {
        BindPhase phase;
        std::optional<std::string> url;
        std::vector<std::string> shown, absent, buttons;
        int markersDone;  // how many steps carry a tick
    };
    const std::vector<Case> cases = {
        {BindPhase::starting,
         std::nullopt,
         {"用手机扫码，用 Apple 账号登录。", "5 分钟内有效"},
         {"等手机确认"},
         {"刷新"},
         0},
        {BindPhase::waitingScan,
         "https://velbrin.example/b/C1",
         {"用手机扫码，用 Apple 账号登录。", "5 分钟内有效"},
         {"连不上 velbrin 服务器"},
         {"刷新", "用浏览器注册"},
         0},
        {BindPhase::waitingScan, "not a link", {"5 分钟内有效"}, {}, {"刷新"}, 0},
        {BindPhase::scanned,
         "https://velbrin.example/b/C1",
         {"已扫码，请在手机上确认绑定。", "等手机确认"},
         {"5 分钟内有效"},
         {"重新扫码"},
         2},
        {BindPhase::failed, std::nullopt, {"连不上 velbrin 服务器", "!"}, {"5 分钟内有效", "等手机确认"}, {"重试"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(caseName(c.phase) + std::string(" ") + c.url.value_or("-"));
        // A fresh AppState for each case keeps staged fields of one case out of the next.
        AppState s(te.env);
        s.stage({.bindURL = c.url, .bindPhase = c.phase});
        const Tree t = build(BindPage(s, te.env));
        EXPECT_TRUE(inspect(t).hasText("成为这台 Mac 的机主"));
        EXPECT_TRUE(inspect(t).hasText("未绑定"));
        for (const auto& text : c.shown) EXPECT_TRUE(inspect(t).hasText(text)) << text;
        for (const auto& text : c.absent) EXPECT_FALSE(inspect(t).hasText(text)) << text;
        std::vector<std::string> labels;
        for (const auto& b : inspect(t).buttons()) labels.push_back(b.label);
        EXPECT_EQ(labels, c.buttons);
        const auto texts = inspect(t).texts();
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "✓"), c.markersDone);
        const auto a11y = inspect(t).accessibilityLabels();
        const bool qr = std::find(a11y.begin(), a11y.end(), "绑定二维码") != a11y.end();
        EXPECT_EQ(qr, c.phase == BindPhase::waitingScan && c.url.has_value());
    }
}

// The browser button is there for any link with a scheme, but a tap opens the link only when it
// starts with "https:"; a custom-scheme link is tapped and nothing opens. Refresh drops the link
// and returns to starting, which restarts binding, so the test stops it at the end.
TEST_F(OwnerPages, TheBrowserButtonOpensOnlyWebLinksAndTheButtonsRestartTheSession) {
    for (const std::string url : {"https://velbrin.example/b/C1", "velbrin-other:open"}) {
        SCOPED_TRACE(url);
        te.workspace.urls.clear();
        state.stage({.bindURL = url, .bindPhase = BindPhase::waitingScan});
        EXPECT_TRUE(inspect(bindPage()).tap("用浏览器注册"));
        // rfind from position 0 only matches at the start, so it tests for a prefix.
        const bool web = url.rfind("https:", 0) == 0;
        EXPECT_EQ(te.workspace.urls, web ? std::vector<std::string>{url} : std::vector<std::string>{});
    }
    EXPECT_TRUE(inspect(bindPage()).tap("刷新"));
    EXPECT_EQ(state.bindPhase(), BindPhase::starting);
    EXPECT_FALSE(state.bindURL());
    state.stopBinding();
}

// BindSteps(n) makes step n current. Earlier steps turn ink2 and show a tick instead of their
// number, and later steps are ink3. The current step is drawn in ink for step 1 and in medium
// weight for step 3, which are the two traits checked here.
TEST_F(OwnerPages, BindStepsMarkDoneCurrentAndComingSteps) {
    const Tree one = build(BindSteps(1));
    const Tree three = build(BindSteps(3));
    for (const char* name : {"手机扫码", "用 Apple 登录", "确认绑定"}) {
        EXPECT_TRUE(inspect(one).hasText(name));
        EXPECT_TRUE(inspect(three).hasText(name));
    }
    EXPECT_EQ(inspect(one).text("手机扫码")->color, ui::ink);
    EXPECT_EQ(inspect(one).text("确认绑定")->color, ui::ink3);
    EXPECT_EQ(inspect(three).text("手机扫码")->color, ui::ink2);
    EXPECT_EQ(inspect(three).text("确认绑定")->font.weight, view::Weight::Medium);
    EXPECT_TRUE(inspect(one).hasText("2"));
    EXPECT_FALSE(inspect(three).hasText("2")) << "a done step shows a tick, not its number";
}

// While unadded, the card follows setupStep. Once joining, setupStep is ignored: the erase join
// step shows the erase card, and any other step or none shows the phone handoff card. In every
// case the machine card's display name is the page's first text.
TEST_F(OwnerPages, TheAddHostPageShowsTheCardOfItsStepOrOfTheJoin) {
    struct Case {
        std::string hostStatus;
        std::optional<std::string> joinStep;
        SetupStep step;
        std::string cardText, tag;
    };
    const std::vector<Case> cases = {
        {"unadded", std::nullopt, SetupStep::sign, "添加这台 Mac", "未添加"},
        {"unadded", std::nullopt, SetupStep::type, "选择主机类型", "未添加"},
        {"unadded", std::nullopt, SetupStep::conditions, "托管条件", "未添加"},
        {"unadded", std::nullopt, SetupStep::confirm, "加入托管会抹掉这台 Mac", "未添加"},
        {"joining", std::nullopt, SetupStep::confirm, "用手机继续", "添加中"},
        {"joining", "account", SetupStep::sign, "用手机继续", "添加中"},
        {"joining", "erase", SetupStep::sign, "抹掉这台 Mac", "添加中"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hostStatus + " " + c.joinStep.value_or("-") + " " + caseName(c.step));
        AppState s(te.env);
        s.stage({.bound = true, .hostStatus = c.hostStatus, .joinStep = c.joinStep, .setupStep = c.step});
        const Tree t = build(AddHostPage(s, te.env));
        EXPECT_TRUE(inspect(t).hasText(c.cardText));
        EXPECT_TRUE(inspect(t).hasText(c.tag));
        EXPECT_EQ(inspect(t).texts().front(), s.displayName()) << "the machine card heads the page";
    }
}

// The rules shown by these cases: the sign step needs the agreement ticked. The conditions step
// needs an active payout and a ready ManagedResult. The confirm step needs both backup and
// rent-only ticked. setupBusy disables the sign, type and confirm buttons, but the erase-settings
// button of a join stays enabled while busy.
TEST_F(OwnerPages, EveryPrimaryButtonFollowsItsEnabledRule) {
    struct Case {
        AppState::Staging staging;
        std::string button;
        bool enabled;
    };
    // Marks the staging bound and sets the step, keeping the other staged fields as given.
    const auto on = [](SetupStep step, AppState::Staging s) {
        s.bound = true;
        s.setupStep = step;
        return s;
    };
    const std::vector<Case> cases = {
        {on(SetupStep::sign, {}), "同意并继续", false},
        {on(SetupStep::sign, {.agreeChecked = true}), "同意并继续", true},
        {on(SetupStep::sign, {.agreeChecked = true, .setupBusy = true}), "同意并继续", false},
        {on(SetupStep::type, {}), "下一步：检查这台 Mac", true},
        {on(SetupStep::type, {.setupBusy = true}), "下一步：检查这台 Mac", false},
        {on(SetupStep::conditions, {.payout = "active", .managed = allMet()}), "下一步：加入托管", true},
        {on(SetupStep::conditions, {.payout = "review", .managed = allMet()}), "下一步：加入托管", false},
        {on(SetupStep::conditions, {.payout = "active", .managed = ManagedResult{}}), "下一步：加入托管", false},
        {on(SetupStep::confirm, {.backupChecked = true}), "确认，用手机继续", false},
        {on(SetupStep::confirm, {.backupChecked = true, .rentOnlyChecked = true}), "确认，用手机继续", true},
        {on(SetupStep::confirm, {.backupChecked = true, .rentOnlyChecked = true, .setupBusy = true}),
         "确认，用手机继续", false},
        {{.bound = true, .setupBusy = true, .hostStatus = "joining", .joinStep = "erase"}, "打开抹掉设置", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button + (c.enabled ? " enabled" : " disabled"));
        AppState s(te.env);
        s.stage(c.staging);
        EXPECT_EQ(enabled(build(AddHostPage(s, te.env)), c.button), c.enabled);
    }
}

TEST_F(OwnerPages, TheStepButtonsMoveTheStepAndWriteTheInputs) {
    // On the type step the two other hosting types are disabled, each with a not-yet-open label,
    // and back returns to sign.
    state.stage({.bound = true, .signedHere = true, .setupStep = SetupStep::type});
    Tree t = addHost();
    EXPECT_FALSE(enabled(t, "标准")) << "only managed hosting is offered";
    EXPECT_FALSE(enabled(t, "自主"));
    const auto texts = inspect(t).texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "暂未开放"), 2);
    EXPECT_TRUE(inspect(t).tap("返回"));
    EXPECT_EQ(state.setupStep(), SetupStep::sign);

    // Ticking the agreement writes agreeChecked, and the full-text link opens the owner terms page
    // through the workspace.
    EXPECT_TRUE(inspect(addHost()).tap("我已阅读并同意《机主协议》"));
    EXPECT_TRUE(state.agreeChecked());
    EXPECT_TRUE(inspect(addHost()).tap("阅读全文 ↗"));
    EXPECT_EQ(te.workspace.urls, std::vector<std::string>{"https://velbrin.example/owner-terms"});

    // stage changes only the fields it is given, so the bound flag staged earlier stays. Back from
    // confirm goes to conditions and clears payoutBlocked, and back again reaches type.
    state.stage({.payoutBlocked = true, .setupStep = SetupStep::confirm});
    EXPECT_TRUE(inspect(addHost()).tap("我已备份需要的数据"));
    EXPECT_TRUE(state.backupChecked());
    EXPECT_TRUE(inspect(addHost()).tap("返回"));
    EXPECT_EQ(state.setupStep(), SetupStep::conditions);
    EXPECT_FALSE(state.payoutBlocked());
    EXPECT_TRUE(inspect(addHost()).tap("返回"));
    EXPECT_EQ(state.setupStep(), SetupStep::type);
}

// Missing items count as unmet, so with payout under review only model is met: 1/5, the fifth
// being the payout row. Notes show only for unmet items. Met titles are ink and unmet ones ink3.
// Ethernet and findmy, the items with action labels, each show their button even though findmy has
// no entry.
TEST_F(OwnerPages, ConditionRowsShowMarksNotesAndActions) {
    ManagedResult m;
    m.ok[ManagedItem::model] = true;
    m.ok[ManagedItem::ethernet] = false;
    m.note[ManagedItem::ethernet] = "没有插网线";
    m.note[ManagedItem::model] = "不显示";  // a note of a met condition stays hidden
    // findmy and mdm are missing: they count as not met.
    state.stage({.bound = true, .payout = "review", .managed = m, .setupStep = SetupStep::conditions});
    Tree t = addHost();
    EXPECT_TRUE(inspect(t).hasText("1/5"));
    EXPECT_TRUE(inspect(t).hasText("没有插网线"));
    EXPECT_FALSE(inspect(t).hasText("不显示"));
    EXPECT_EQ(inspect(t).text(title(ManagedItem::model))->color, ui::ink);
    EXPECT_EQ(inspect(t).text(title(ManagedItem::ethernet))->color, ui::ink3);
    EXPECT_TRUE(inspect(t).hasText("满足以上条件后才能加入托管。"));
    for (ManagedItem i : kAllManagedItems) {
        const auto label = action(i);
        if (!label) continue;
        EXPECT_EQ(inspect(t).button(*label).has_value(), i != ManagedItem::model) << *label;
    }

    // Only the checking flag changes; the staged result and step stay as they were.
    state.stage({.checking = true});
    t = addHost();
    EXPECT_TRUE(inspect(t).button("检测中…")) << "the ethernet row while the checks run";

    // With all four items met but payout still under review, the count reaches 4/5, and the hint
    // for a payout under review shows.
    state.stage({.checking = false, .managed = allMet()});
    t = addHost();
    EXPECT_TRUE(inspect(t).hasText("4/5"));
    EXPECT_TRUE(inspect(t).hasText("Stripe 审核通过后，回到 App 就能继续。"));
}

// Status decides the row's text, colour, attention mark and link. Active ticks, review and due
// carry the attention mark, and due links to adding details. No status, or one not handled such as
// closed, reads as not opened in ink3 with a link to open an account. Each link opens the same
// payout page.
TEST_F(OwnerPages, ThePayoutRowReadsTheAccountState) {
    struct Case {
        std::optional<std::string> status;
        std::string text;
        view::Color color;
        std::optional<std::string> link;
        bool tick, attention;
    };
    const std::vector<Case> cases = {
        {"active", "收款账户已开通", ui::ink, std::nullopt, true, false},
        {"review", "收款账户：Stripe 审核中，一般几分钟到 1 天", ui::ink, std::nullopt, false, true},
        {"due", "收款账户：要补充资料", ui::ink, "去补充 ↗", false, true},
        {std::nullopt, "还没开通收款账户", ui::ink3, "去开通 ↗", false, false},
        {"closed", "还没开通收款账户", ui::ink3, "去开通 ↗", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status.value_or("none"));
        te.workspace.urls.clear();
        const Tree t = build(PayoutRow{c.status}.body(te.env));
        ASSERT_TRUE(inspect(t).text(c.text));
        EXPECT_EQ(inspect(t).text(c.text)->color, c.color);
        EXPECT_EQ(inspect(t).hasText("!"), c.attention);
        EXPECT_EQ(inspect(t).buttons().size(), c.link ? 1u : 0u);
        if (c.link) {
            EXPECT_TRUE(inspect(t).tap(*c.link));
            EXPECT_EQ(te.workspace.urls, std::vector<std::string>{"https://velbrin.example/payout"});
        }
    }
    // hint gives the same text for no status as for due.
    EXPECT_EQ(PayoutRow::hint("review"), "Stripe 审核通过后，回到 App 就能继续。");
    EXPECT_EQ(PayoutRow::hint(std::nullopt), PayoutRow::hint("due"));
}

// On the confirm step a blocked payout shows the payout row with its link, and a status of none
// switches the row text and the hint. During a join with a join URL, the handoff shows the
// serial's last four characters and only the QR code's accessibility label. A setupError is shown
// as given.
TEST_F(OwnerPages, TheConfirmationNamesAMissingPayoutAccountAndTheHandoffShowsTheSerialTail) {
    state.stage({.bound = true, .payoutBlocked = true, .payout = "due", .setupStep = SetupStep::confirm});
    Tree t = addHost();
    EXPECT_TRUE(inspect(t).hasText("收款账户：要补充资料"));
    EXPECT_TRUE(inspect(t).button("去补充 ↗"));
    state.stage({.payout = "none"});
    t = addHost();
    EXPECT_TRUE(inspect(t).hasText("还没开通收款账户"));
    EXPECT_TRUE(inspect(t).hasText(PayoutRow::hint("none")));

    MachineInfo mac;
    mac.serial = "C02XK1ABQ6NV";
    state.stage({.machine = mac, .hostStatus = "joining", .joinURL = "https://velbrin.example/join/T"});
    t = addHost();
    EXPECT_TRUE(inspect(t).hasText("Q6NV"));
    EXPECT_EQ(inspect(t).accessibilityLabels(), std::vector<std::string>{"绑定二维码"});
    state.stage({.setupError = std::string(kSetupFailedText)});
    EXPECT_TRUE(inspect(addHost()).hasText(kSetupFailedText));
}

// From the cases, a link needs a scheme that starts with a letter, then a colon and no spaces. The
// colon need not be followed by "//", as the mailto case shows.
TEST_F(OwnerPages, OnlyUrlsWithASchemeCountAsLinks) {
    for (const char* yes : {"https://a.example/b", "http://x", "velbrin://verified", "mailto:a@b"}) {
        EXPECT_TRUE(looksLikeUrl(yes)) << yes;
    }
    for (const char* no : {"", "not a link", "://x", "1http://x", "https://a b", "plain"}) {
        EXPECT_FALSE(looksLikeUrl(no)) << no;
    }
}

}  // namespace
}  // namespace velbrin::owner
