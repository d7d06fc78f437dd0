// The owner's pages as a screen reader reads them and as the keyboard walks them.

#include <gtest/gtest.h>

#include "owner/add_host_page.h"
#include "owner/bind_page.h"
#include "support/accessible_rows.h"
#include "support/async_test.h"
#include "support/test_env.h"
#include "view/tree.h"

namespace velbrin::owner {
namespace {

using velbrin::testing::accessibleRows;
using velbrin::testing::tabStops;
using view::Tree;

// Builds an AppState from the test environment and lays out pages at width 344 with no height
// given.
class OwnerPagesAccessible : public velbrin::testing::AsyncTest {
protected:
    OwnerPagesAccessible() : state(te.env) {}
    static Tree build(const view::View& v) { return Tree::build(v, {344.0, std::nullopt}); }

    velbrin::testing::TestEnv te;
    AppState state;
};

TEST_F(OwnerPagesAccessible, TheBindPageReadsInLayoutOrderWithTheCodeAsItsLink) {
    // In the waitingScan phase the page shows the staged bind URL as the QR image's label. Only
    // the two buttons are tab stops.
    state.stage({.bindURL = "https://velbrin.example/b/C1", .bindPhase = BindPhase::waitingScan});
    const Tree t = build(BindPage(state, te.env));
    const std::vector<std::string> expected = {
        "image Mac mini",
        "text 我的 Mac",
        "tag 未绑定",
        "text 成为这台 Mac 的机主",
        "text 用手机扫码，用 Apple 账号登录。",
        "image https://velbrin.example/b/C1 — 二维码",
        "text 5 分钟内有效",
        "button 刷新",
        "button 用浏览器注册",
        "text 手机扫码 — 进行中",
        "text 用 Apple 登录 — 未开始",
        "text 确认绑定 — 未开始",
    };
    // accessibleRows gives a role and a label for each element, in layout order.
    EXPECT_EQ(accessibleRows(t), expected);
    EXPECT_EQ(tabStops(t), (std::vector<std::string>{"刷新", "用浏览器注册"}));
    // Stops the binding phase that the staged state started, before the fixture is torn down.
    state.stopBinding();
}

TEST_F(OwnerPagesAccessible, TheConditionsPageReadsEachConditionWithWhetherItIsMet) {
    ManagedResult m;
    // Every managed item passes except the first, which is read as unmet. As a result, the
    // next-step button is listed as disabled.
    for (ManagedItem i : kAllManagedItems) m.ok[i] = true;
    m.ok[kAllManagedItems[0]] = false;
    // A payout of "review" produces the in-review payout line on the page.
    state.stage({.bound = true, .payout = "review", .managed = m, .setupStep = SetupStep::conditions});
    const Tree t = build(AddHostPage(state, te.env));
    const std::vector<std::string> expected = {
        "image Mac mini",
        "text 我的 Mac",
        "tag 未添加",
        "text 托管条件",
        "text 3/5",
        "text Apple 芯片、自带网口 — 未满足",
        "text 插着网线并已联网 — 已满足",
        "text 「查找」已关闭 — 已满足",
        "text 没有被其他机构管理 — 已满足",
        "text 收款账户：Stripe 审核中，一般几分钟到 1 天",
        "button 下一步：加入托管 [disabled]",
        "text 满足以上条件后才能加入托管。",
        "button 返回",
    };
    EXPECT_EQ(accessibleRows(t), expected);
    EXPECT_EQ(tabStops(t), std::vector<std::string>{"返回"}) << "a disabled button is no stop";
}

}  // namespace
}  // namespace velbrin::owner
