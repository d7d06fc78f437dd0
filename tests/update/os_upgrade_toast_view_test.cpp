/*
 * Checks the OS-upgrade toast at fixed wall times instead of real waiting. Before the deadline it
 * shows a title with the restart time and a two-part target version, plus a mm:ss countdown in a
 * set color and bold monospaced font, and the tree does not animate. Once the deadline is reached
 * the texts change, the countdown is gone and the tree animates.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "support/test_env.h"
#include "update/os_upgrade.h"
#include "update/os_upgrade_toast_view.h"
#include "view/inspector.h"
#include "view/tree.h"

namespace velbrin::update {
namespace {

using namespace std::chrono_literals;

view::Tree layOut(const OSUpgrade& upgrade, async::WallTime now) {
    // Both size proposals are unset, so the tree takes its own ideal size; the 440 width below is
    // that size.
    return view::Tree::build(OSUpgradeToastContent(upgrade, now), {std::nullopt, std::nullopt});
}

TEST(OSUpgradeToastView, CountsDownToTheRestartThenWaitsWithASpinner) {
    testing::TestEnv t;
    OSUpgrade upgrade{t.env, "15.0"};
    const async::WallTime now = async::WallTime{} + std::chrono::hours(24 * 365 * 56);
    OSUpgradeReport ready;
    ready.state = "ready";
    ready.target = "15.3.1";
    // The deadline is 90 seconds after `now`, so the countdown starts at 1:30 and reads 1:29 one
    // second later.
    ready.deadline = now + 90s;
    upgrade.apply(ready);

    const view::Tree before = layOut(upgrade, now);
    EXPECT_EQ(before.size().width, 440);
    // The target 15.3.1 is shown cut to 15.3.
    EXPECT_TRUE(inspect(before).hasText("大约 " + upgrade.atTime() + " 自动重启安装 macOS 15.3"));
    EXPECT_TRUE(inspect(before).hasText("更新已下载好，先保存好正在做的东西。装好大约 20～40 分钟。"));
    const auto countdown = inspect(before).text("1:30");
    ASSERT_TRUE(countdown);
    EXPECT_EQ(countdown->color, view::Color::hex(0xB45309));
    EXPECT_EQ(countdown->font, (view::FontSpec{18, view::Weight::Bold, view::Design::Monospaced}));
    EXPECT_FALSE(before.animating());

    EXPECT_TRUE(inspect(layOut(upgrade, now + 1s)).hasText("1:29"));

    const view::Tree after = layOut(upgrade, now + 90s);
    EXPECT_TRUE(inspect(after).hasText("正在准备安装 macOS 15.3"));
    EXPECT_TRUE(inspect(after).hasText("系统准备好就会自动重启安装，先保存好正在做的东西。装好大约 20～40 分钟。"));
    // No colon anywhere means neither a countdown nor the clock time from `atTime()` is left in
    // the tree.
    EXPECT_FALSE(inspect(after).containsText(":"));
    EXPECT_TRUE(after.animating());  // the spinner in place of the countdown
}

}  // namespace
}  // namespace velbrin::update
