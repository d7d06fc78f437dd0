// The tenant panel over the agent's rented-month document, as a screen
// reader reads it and as the keyboard walks it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "e2e_fixture.h"
#include "support/accessible_rows.h"
#include "tenant/tenant_model.h"
#include "tenant/tenant_view.h"
#include "view/tree.h"

namespace velbrin::simtest {
namespace {

using velbrin::testing::accessibleRows;
using velbrin::testing::tabStops;

using TenantAccessibleTest = E2ETest;

TEST_F(TenantAccessibleTest, TheRentedMonthPanel) {
    scenario("rented-month");
    tenant::TenantModel model(env());
    run(model.refresh());
    ASSERT_TRUE(model.status());
    tenant::TenantViewState local;
    tenant::TenantActions actions;
    // The system checks are fixed, so the panel does not depend on the OS version of the test
    // machine.
    actions.systemVersion = [] { return std::string("15.3.1"); };
    actions.systemOlderThan = [](const std::optional<std::string>&) { return false; };
    view::HostState hs;
    hs.now = async::now();
    // The host state's clock is the simulated now, so the remaining-time texts come out against
    // the scenario's lease.
    const auto tree =
        view::Tree::build(tenant::TenantView(model, local, "Mac mini · M2 · 16 GB", actions), {344, std::nullopt}, hs);
    // The disk figure is this machine's own start-up volume.
    const auto& res = model.res();
    // The disk share comes from the model's resources for this machine, so its rows are computed
    // here rather than fixed. A zero total gives 0.
    const double disk = res.diskTotal > 0 ? res.diskUsed / res.diskTotal : 0;
    // The bar label rounds with lround and the text uses %.0f. For example, a used/total ratio of
    // 0.2449 gives "24%" in both.
    const std::string diskBar = std::to_string(static_cast<int>(std::lround(disk * 100))) + "%";
    char diskText[16];
    std::snprintf(diskText, sizeof diskText, "%.0f%%", disk * 100);
    // Rows in reading order, each written as its role and then its accessible name. A link's or
    // button's description follows after a dash.
    const std::vector<std::string> expected = {
        "text 陈小雨",
        "text 管理员 · root",
        "tag 已验证",
        "text 租期",
        "text 使用中",
        "text 剩余 20 天 0 小时",
        "text 12 月 10 日 00:00 到期",
        "progress bar 租期 (33%)",
        "text 月卡 · JP¥12,800",
        "button 续租",
        "text 本机资源",
        "text Mac mini · M2 · 16 GB",
        "text CPU",
        "progress bar CPU (0%)",
        "text 0%",
        "text 内存",
        "progress bar 内存 (0%)",
        "text 0%",
        "text 硬盘",
        "progress bar 硬盘 (" + diskBar + ")",
        "text " + std::string(diskText),
        "text 环境",
        "text 正常",
        "link 更多",
        "text 工具",
        "text UU 远程",
        "text 没打开",
        "link 打开（UU 远程）",
        "text 本地挂载",
        "text 已挂载「小雨的移动硬盘」· 直连",
        "link 管理（本地挂载） — 在你自己的电脑上用 velbrin local，把 U 盘或移动硬盘挂到这台 Mac；选盘、换盘都在 Local "
        "里",
        "text 换机备份",
        "text 已开启 · 11-19 04:00",
        "link 管理（换机备份） — 把这台 Mac 上你的账户每天备份到你电脑上的盘，换机时整个搬过去（基于 Time Machine）",
        "button 使用规则 — "
        "不能关掉后台服务、移除设备管理、主动关机断网、抹盘重装、挖矿或转租；疑似违规会暂停这一单、人工核对，属实才结束"
        "租用",
        "button 我的租用",
        "button 遇到问题",
    };
    // Whole-vector equality also checks order, so any row that is reordered, added or dropped
    // fails.
    EXPECT_EQ(accessibleRows(tree), expected);
    // Tab reaches every control of the panel, in reading order.
    EXPECT_EQ(tabStops(tree), (std::vector<std::string>{"续租", "更多", "打开（UU 远程）", "管理（本地挂载）",
                                                        "管理（换机备份）", "使用规则", "我的租用", "遇到问题"}));
}

}  // namespace
}  // namespace velbrin::simtest
