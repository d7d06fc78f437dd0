// The backup window's home screen as a screen reader reads it.

#include <gtest/gtest.h>

#include "support/accessible_rows.h"
#include "tenant/backup_item.h"
#include "windows/window_view_fixture.h"

namespace velbrin::windows {
namespace {

using velbrin::testing::accessibleRows;
using velbrin::testing::tabStops;

class BackupWindowAccessible : public testing::WindowViewTest {};

// Reads the home screen while a backup runs. 0.426 shows as 43%, both as text and as the progress
// bar's value. 3,456,000,000 bytes sent read as 3.5 GB. The one backup of this Mac ends the list.
TEST_F(BackupWindowAccessible, HomeWhileBackingUpReadsTheProgress) {
    tenant::BackupItem here;
    here.serial = "HERE";
    here.computerName = "velbrin 租的 Mac";
    here.current = true;
    here.osVersion = "15.4.1";
    here.sizeBytes = 82'000'000'000;
    // A fixed latest time, so the formatted date in the last row has a stable expected text.
    here.latest = async::WallTime{} + std::chrono::hours(24 * 365 * 55);
    model.setBackups({here});
    reports(testdoc::mounted({{"enabled", true},
                              {"encrypted", true},
                              {"state", "running"},
                              {"progress", {{"percent", 0.426}}},
                              {"sent", 3456000000}}));
    backup.start(BackupFlow::Screen::home);
    const auto tree = backupTree();
    const std::vector<std::string> expected = {
        "text 这台 Mac",
        "text 正在备份 43%",
        "progress bar 正在备份 43% (43%)",
        "text 已传 3.5 GB",
        "text 可以照常用",
        "text 盘",
        "text T7",
        "text 加密",
        "text 已加密，只有你能打开",
        "text 保留",
        "text 旧的自动删，不会占满盘",
        "text 需要",
        "text 你的电脑开着、联网、插着盘",
        "button 现在备份 [disabled]",
        "link 关闭换机备份",
        "text 盘上的换机备份",
        "text 租的 Mac（这台 Mac）",
        "text 12-18\u00a000:00 · 82\u00a0GB · macOS\u00a015.4",  // unbreakable spaces
    };
    EXPECT_EQ(accessibleRows(tree), expected);
    // The backup-now button is disabled while a backup runs and the plain texts take no focus, so
    // the link that turns backups off is the only tab stop.
    EXPECT_EQ(tabStops(tree), std::vector<std::string>{"关闭换机备份"});
}

}  // namespace
}  // namespace velbrin::windows
