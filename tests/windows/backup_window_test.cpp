/*
 * Renders the backup window's screens through the WindowViewTest fixture and checks which texts
 * show, which buttons are enabled and what taps do. Each case sets the agent's status through
 * reports() or clears it on the model, sets the backup list with model.setBackups, optionally
 * starts the flow on a screen, then builds the tree with backupTree() and reads it with inspect().
 * Taps act on the shared BackupFlow named backup, or are logged in calls. Plain text helpers such
 * as percent, progressLine and diskLine are checked on their own at the end.
 */
#include <gtest/gtest.h>

#include "tenant/backup_item.h"
#include "view/inspector.h"
#include "windows/backup_texts.h"
#include "windows/window_view_fixture.h"

namespace velbrin::windows {
namespace {

using nlohmann::json;
using Screen = BackupFlow::Screen;
using EnStep = BackupFlow::EnStep;
namespace doc = testdoc;

// Size and latest time are fixed, so rows differ only in serial, name, whether the backup is this
// Mac's, and OS version.
tenant::BackupItem item(std::string serial, std::string name, bool current, std::string os = "15.4.1") {
    tenant::BackupItem b;
    b.serial = std::move(serial);
    b.computerName = std::move(name);
    b.current = current;
    b.osVersion = std::move(os);
    b.sizeBytes = 82'000'000'000;
    b.latest = async::WallTime{} + std::chrono::hours(24 * 365 * 55);
    return b;
}

json turnedOn(json extra) {
    json bk = {{"enabled", true}, {"encrypted", true}};
    // A null extra, which turnedOn({}) passes, leaves the enabled and encrypted record as it is;
    // keys in an object extra override or add.
    if (extra.is_object()) bk.update(extra);
    return bk;
}

class BackupWindowTest : public testing::WindowViewTest {};

TEST_F(BackupWindowTest, HomeScreenForEveryKey) {
    struct Row {
        const char* key;
        json localMount;
        std::vector<std::string> texts;
        bool backupNow;  // "现在备份" shown and enabled
        bool listed;     // the backup list is shown
    };
    const json lastOk = {{"lastSuccess", "2026-12-12T08:30:00Z"}};
    // Each row names the screen key, the local-mount record that leads to it, texts that must
    // appear, and whether backup-now and the backup list show. Texts not listed are not checked.
    const Row rows[] = {
        {"off", nullptr, {"初始化", "开启换机备份"}, false, false},
        {"off, companion ready", doc::mounted({{"local", {{"ready", true}}}}), {"已初始化，可以开启了"}, false, false},
        {"off, companion not ready",
         doc::mounted({{"local", {{"ready", false}, {"code", "local_encrypt"}}}}),
         {"还没初始化", "「T7」还没加密。先在你电脑上的 velbrin local 里初始化，做完这里就能开启。"},
         false,
         false},
        {"need",
         doc::mounted(turnedOn({{"state", "failed"}, {"errorCode", "local_share"}})),
         {"开启换机备份"},
         false,
         true},
        {"paused",
         {{"state", "connecting"}, {"backup", turnedOn({})}},
         {"暂停，velbrin local 断开了", "一直这样？发送诊断信息…"},
         false,
         false},
        {"checking",
         doc::mounted(turnedOn({{"state", "checking"}})),
         {"正在连接备份盘", "一般一两分钟，不是出错了。"},
         false,
         true},
        {"first",
         doc::mounted(turnedOn({{"state", "idle"}})),
         {"已开启，每天自动备份", "还没做完过备份。"},
         true,
         true},
        {"on", doc::mounted(turnedOn(lastOk)), {"已开启，每天自动备份", "已加密，只有你能打开"}, true, true},
        {"run",
         doc::mounted(turnedOn({{"state", "running"}, {"progress", {{"percent", 0.426}}}, {"sent", 3456000000}})),
         {"正在备份 43%", "已传 3.5 GB", "可以照常用"},
         false,
         true},
        {"noconn",
         doc::mounted(turnedOn({{"state", "failed"}, {"error", "连不上盘"}})),
         {"连不上你电脑上的备份盘"},
         false,
         true},
        {"held",
         doc::mounted(turnedOn({{"state", "held"}})),
         {"暂停中，另一台 Mac 在迁移", "迁移完自动继续。"},
         false,
         true},
        {"fail", doc::mounted(turnedOn({{"state", "failed"}})), {"备份出了问题", "过一会儿会自动再试。"}, false, false},
        {"migdone",
         {{"state", "mounted"}, {"migration", {{"state", "done"}}}},
         {"已从旧 Mac 的备份迁移过来", "在这台 Mac 开启换机备份"},
         false,
         true},
    };
    for (const auto& r : rows) {
        // Backups of this Mac on a disk where backups are off would be offered for migration.
        const std::string key = r.key;
        const bool off = key.starts_with("off");
        model.setBackups(off ? std::vector<tenant::BackupItem>{} : std::vector{item("HERE", "velbrin 租的 Mac", true)});
        // A null record means the model holds no status at all.
        if (r.localMount.is_null()) {
            model.setStatus(std::nullopt);
        } else {
            reports(r.localMount);
        }
        backup.start(Screen::home);
        const auto tree = backupTree();
        for (const auto& text : r.texts) EXPECT_TRUE(inspect(tree).hasText(text)) << r.key << ": " << text;
        EXPECT_EQ(enabled(tree, "现在备份"), r.backupNow) << r.key;
        EXPECT_EQ(inspect(tree).hasText("盘上的换机备份"), r.listed) << r.key;
    }
}

TEST_F(BackupWindowTest, OpeningTheDiagnosticsFromAPausedBackup) {
    // A backup that is on while the disk is still connecting shows the paused screen with a
    // diagnostics link.
    reports({{"state", "connecting"}, {"backup", turnedOn({})}});
    ASSERT_TRUE(inspect(backupTree()).tap("一直这样？发送诊断信息…"));
    // The tap reaches the fixture's openDiag action, logged in calls.
    EXPECT_EQ(calls, std::vector<std::string>{"openDiag"});
}

TEST_F(BackupWindowTest, TurningBackupsOffAsksFirst) {
    reports(doc::mounted(turnedOn({{"lastSuccess", "2026-12-12T08:30:00Z"}})));
    // Turning backups off asks first; the second button cancels and clears confirmOff.
    ASSERT_TRUE(inspect(backupTree()).tap("关闭换机备份"));
    EXPECT_TRUE(backup.confirmOff());
    auto tree = backupTree();
    EXPECT_TRUE(inspect(tree).hasText("关闭换机备份？"));
    ASSERT_TRUE(inspect(tree).tap("再想想"));
    EXPECT_FALSE(backup.confirmOff());
}

TEST_F(BackupWindowTest, EraseRowsAndTheirConfirmation) {
    model.setBackups({item("OLD", "velbrin 旧 Mac", false), item("HERE", "velbrin 租的 Mac", true)});
    reports(doc::mounted(turnedOn({{"lastSuccess", "2026-12-12T08:30:00Z"}})));
    auto tree = backupTree();
    const auto texts = inspect(tree).texts();
    // Rows show shortened names, with this Mac's row marked and placed first.
    const auto here = std::find(texts.begin(), texts.end(), "租的 Mac（这台 Mac）");
    const auto old = std::find(texts.begin(), texts.end(), "旧 Mac");
    ASSERT_NE(here, texts.end());
    ASSERT_NE(old, texts.end());
    EXPECT_LT(here, old) << "this Mac's backups come first";
    // The erase link belongs to the old Mac's row, so the confirmation names that backup.
    ASSERT_TRUE(inspect(tree).tap("抹除"));
    EXPECT_EQ(backup.confirmDel(), "OLD");
    tree = backupTree();
    EXPECT_TRUE(inspect(tree).hasText("抹除「velbrin 旧 Mac」的备份？"));

    // While the agent erases it: the row shows progress and no erase link is live.
    reports(doc::mounted(turnedOn(
        {{"lastSuccess", "2026-12-12T08:30:00Z"}, {"deleting", {{"serial", "OLD"}, {"done", 3}, {"total", 8}}}})));
    // The confirmation is cleared so the row itself, not the dialog, is what gets checked.
    backup.setConfirmDel(std::nullopt);
    tree = backupTree();
    EXPECT_TRUE(inspect(tree).hasText("正在抹除 37%"));
    EXPECT_FALSE(enabled(tree, "抹除"));

    // A failure for OLD shows on its row, and the erase link is live again once no erase is
    // reported.
    backup.setDelFail(BackupFlow::DelFail{"OLD", "没抹除成功：盘是只读的"});
    reports(doc::mounted(turnedOn({{"lastSuccess", "2026-12-12T08:30:00Z"}})));
    tree = backupTree();
    EXPECT_TRUE(inspect(tree).hasText("没抹除成功：盘是只读的"));
    EXPECT_TRUE(enabled(tree, "抹除"));
}

TEST_F(BackupWindowTest, MigrateOfferFollowsTheUpgrade) {
    model.setBackups({item("OLD", "velbrin 旧 Mac", false, "15.4.1")});
    reports(doc::mounted());
    struct Row {
        const char* name;
        update::OSUpgradeReport report;
        std::vector<std::string> texts;
        std::string enabledButton;
    };
    using R = update::OSUpgradeReport;
    // The deadline lies ten minutes ahead, so the ready row asks the user to save work. The next
    // row sets it one second in the past and reads as preparing to install.
    const auto soon = async::now() + std::chrono::minutes(10);
    // The backup's macOS 15.4.1 is newer than this Mac's 14.6, so migration waits on an upgrade
    // whose state each row sets.
    const Row rows[] = {
        {"older, no upgrade",
         R{},
         {"这台 Mac 的系统比备份旧，先升级才能迁移", "备份来自 macOS 15.4，这台 Mac 是 macOS 14.6。"},
         "把这台 Mac 升到 macOS 15.4"},
        {"downloading",
         R{.state = "downloading", .target = "15.4.1", .percent = 0.25},
         {"正在下载 macOS 15.4 · 25%", "下载好了会提示你"},
         ""},
        {"ready",
         R{.state = "ready", .target = "15.4.1", .deadline = soon},
         {"先保存好正在做的东西。重启安装大约 20～40 分钟，这段时间连不上。"},
         ""},
        {"ready, past the deadline",
         R{.state = "ready", .target = "15.4.1", .deadline = async::now() - std::chrono::seconds(1)},
         {"正在准备安装 macOS 15.4"},
         ""},
        {"installing", R{.state = "installing", .target = "15.4.1"}, {"正在重启安装 macOS 15.4"}, ""},
        {"failed", R{.state = "failed", .failure = "Not enough SPACE"}, {"升级没成功：磁盘空间不够"}, "再试一次"},
    };
    for (const auto& r : rows) {
        upgrade.apply(r.report);
        backup.start(Screen::home);
        const auto tree = backupTree();
        for (const auto& text : r.texts) EXPECT_TRUE(inspect(tree).hasText(text)) << r.name << ": " << text;
        if (!r.enabledButton.empty()) EXPECT_TRUE(enabled(tree, r.enabledButton)) << r.name;
    }
}

TEST_F(BackupWindowTest, MigrateOfferWhenThisMacIsRecentEnough) {
    // 14.2 is older than this Mac's 14.6, so migration is offered directly.
    model.setBackups({item("OLD", "velbrin 旧 Mac", false, "14.2")});
    reports(doc::mounted());
    auto tree = backupTree();
    EXPECT_TRUE(inspect(tree).containsText("上有 velbrin 旧 Mac 的备份"));
    ASSERT_TRUE(inspect(tree).tap("从备份迁移"));
    EXPECT_EQ(backup.screen(), Screen::migrate);

    // Any erase in progress, for whatever serial, disables the migration button.
    reports(doc::mounted(json{{"deleting", {{"serial", "X"}}}}));
    tree = backupTree();
    EXPECT_FALSE(enabled(tree, "从备份迁移")) << "no migration while an erase runs";
}

TEST_F(BackupWindowTest, EnableScreenSteps) {
    struct Row {
        const char* name;
        json localMount;
        EnStep en;
        std::string why;
        std::vector<std::string> texts;
        bool start;  // "开始备份" enabled
    };
    // With 100 GB used, 120 GB free reads as needing about 130 GB and is short. 500 GB free is
    // enough. An unknown free space shows a dash yet still lets the backup start.
    const Row rows[] = {
        {"nodisk", nullptr, EnStep::nodisk, "", {"先共享一块盘", "怎么用 ↗"}, false},
        {"nolocal, encrypt",
         doc::mounted(),
         EnStep::nolocal,
         "local_encrypt",
         {"「T7」还没加密。在 velbrin local 的「换机备份」窗口里点「换机备份初始化」。"},
         false},
        {"nolocal, format",
         json{{"state", "mounted"}, {"volumeName", "T7"}, {"disk", {{"format", "FAT32"}}}},
         EnStep::nolocal,
         "local_format",
         {"「T7」是 FAT32，要抹成 Mac 格式并加密。在 velbrin local 的「换机备份」窗口里点「换机备份初始化」。"},
         false},
        {"space, short",
         doc::mounted(json{{"freeBytes", 120'000'000'000}}),
         EnStep::space,
         "",
         {"约 130 GB", "「T7」空间不够"},
         false},
        {"space, enough",
         doc::mounted(json{{"freeBytes", 500'000'000'000}}),
         EnStep::space,
         "",
         {"「T7」空间够用"},
         true},
        {"space, unknown", doc::mounted(), EnStep::space, "", {"—"}, true},
        {"check",
         doc::mounted(),
         EnStep::check,
         "",
         {"正在连接备份盘", "一般一两分钟，连好自动开始第一次备份。"},
         false},
        {"first",
         doc::mounted(turnedOn({{"state", "running"}, {"progress", {{"percent", 0.1}}}})),
         EnStep::first,
         "",
         {"正在做第一次备份", "正在备份 10%", "关掉窗口，在后台继续"},
         false},
    };
    tenant::Resources res;
    res.diskUsed = 100e9;
    model.setRes(res);
    for (const auto& r : rows) {
        if (r.localMount.is_null()) {
            model.setStatus(std::nullopt);
        } else {
            reports(r.localMount);
        }
        backup.start(Screen::enable);
        // The row's step and localWhy are forced after start(), so the screen's rendering is
        // tested apart from how start() picks a step.
        backup.setEn(r.en);
        if (!r.why.empty()) backup.setLocalWhy(r.why);
        const auto tree = backupTree();
        for (const auto& text : r.texts) EXPECT_TRUE(inspect(tree).hasText(text)) << r.name << ": " << text;
        EXPECT_EQ(enabled(tree, "开始备份"), r.start) << r.name;
    }
}

TEST_F(BackupWindowTest, MigrateScreenCases) {
    model.setBackups({item("OLD", "velbrin 旧 Mac", false, "15.1")});
    reports(doc::mounted());
    backup.start(Screen::migrate);
    auto tree = backupTree();
    // The backup's 15.1 is newer than this Mac's 14.6, so the assistant is blocked and the back
    // link returns to home.
    EXPECT_TRUE(inspect(tree).hasText("这台 Mac 是 macOS 14.6，比备份旧（15.1），要先升级才能迁移"));
    EXPECT_FALSE(enabled(tree, "打开迁移助理"));
    ASSERT_TRUE(inspect(tree).tap("回去先升级系统"));
    EXPECT_EQ(backup.screen(), Screen::home);

    model.setBackups({item("OLD", "velbrin 旧 Mac", false, "14.2")});
    backup.start(Screen::migrate);
    tree = backupTree();
    // The direct-ipv6 path from mounted() is shown as a direct IPv6 connection.
    EXPECT_TRUE(inspect(tree).hasText("「T7」由 velbrin local 共享中（直连 · IPv6）"));
    EXPECT_TRUE(enabled(tree, "打开迁移助理"));
    EXPECT_FALSE(inspect(tree).button("回去先升级系统"));

    model.setBackups({});
    // The tree is rebuilt without a new start(), so the screen follows the list as it is.
    tree = backupTree();
    EXPECT_TRUE(inspect(tree).hasText("盘上没有可以迁移的备份"));
}

TEST(BackupTexts, Derived) {
    // 0.426 rounds to 43%; no value and negative values give an empty string.
    EXPECT_EQ(percent(0.426), "43%");
    EXPECT_EQ(percent(std::nullopt), "");
    EXPECT_EQ(percent(-0.1), "");
    tenant::AgentStatus::Backup bk;
    bk.sent = 3'456'000'000;
    // 3,456,000,000 bytes read as 3.5 GB and 12,345,678 B/s as 12 MB/s. Without a speed only the
    // amount shows, and without a record the preparing text shows.
    EXPECT_EQ(progressLine(bk, 12'345'678), "已传 3.5 GB · 12 MB/s");
    bk.sent = 25'000'000'000;
    EXPECT_EQ(progressLine(bk, std::nullopt), "已传 25 GB");
    EXPECT_EQ(progressLine(std::nullopt, 0), "正在准备…");
    EXPECT_EQ(pathText("relay"), "跨境加速");
    EXPECT_EQ(pathText("direct-ipv4"), "直连 · IPv4");
    EXPECT_EQ(pathText(std::nullopt), "直连");
    EXPECT_EQ(upgradeFailText("Network lost during DOWNLOAD"), "下载中断了");
    EXPECT_EQ(upgradeFailText("no storage"), "磁盘空间不够");
    EXPECT_EQ(upgradeFailText("Update Unavailable"), "苹果那边暂时拿不到这个版本");
    EXPECT_EQ(upgradeFailText("kernel panic"), "系统没装上");

    LocalMount lm;
    // With neither a volume name nor a disk, the name falls back to the generic word for disk.
    EXPECT_EQ(diskName(lm), "盘");
    lm.disk = tenant::AgentStatus::Disk{.name = "Samsung", .totalBytes = 2'000'000'000'000};
    EXPECT_EQ(diskLine(lm), "Samsung · 共 2 TB");
    lm.volumeName = "T7";
    lm.disk->usedBytes = 800'000'000'000;
    // With a volume name and 800 GB used of 2 TB, the line leads with the volume name and shows
    // 1.2 TB free; the disk's own name no longer appears.
    EXPECT_EQ(diskLine(lm), "T7 · 可用 1.2 TB（共 2 TB）");
}

}  // namespace
}  // namespace velbrin::windows
