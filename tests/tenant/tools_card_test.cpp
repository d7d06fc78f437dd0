/*
 * Table tests for the three tool-row formatters. uuValue, mountValue and backupValue each turn a
 * decoded agent record, plus a few flags, into a ToolValue: a text, help text, an action label and
 * warn, failed and spin marks. Each case carries a name for SCOPED_TRACE, so a failing row
 * identifies itself. Whole ToolValues are compared for equality, so any field a case leaves unset
 * must come out at its default. backupValue also receives an optional found migration backup and
 * ToolsActions whose systemOlderThan reads a flag the loop sets before each case.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/async_test.h"
#include "tenant/fmt.h"
#include "tenant/tools_card.h"

namespace velbrin::tenant {
namespace {

using namespace std::chrono_literals;

// Builds an AgentStatus::UU from the state, step, done and total byte counts and error text, in
// that field order. Every field except the state may be left empty.
AgentStatus::UU uu(std::string state, std::optional<std::string> step = {}, std::optional<std::int64_t> done = {},
                   std::optional<std::int64_t> total = {}, std::optional<std::string> error = {}) {
    return {std::move(state), std::move(step), done, total, std::move(error)};
}

TEST(UURow, EveryCaseOfTheTable) {
    // Each case passes running and starting next to the record. Running only changes an installed
    // record, and starting turns failed or none into the spinning preparing text.
    struct Case {
        const char* name;
        AgentStatus::UU u;
        bool running;
        bool starting;
        ToolValue want;
    };
    // An installing record with no step, or with step download, reports a download. 12,500,000 of
    // 80,000,000 bytes reads 12 / 80 MB, a missing done counts as 0, and a missing total leaves
    // only 下载中…. An unknown state falls into the none row.
    const std::vector<Case> cases = {
        {"verify", uu("installing", "verify"), false, false, {.text = "校验签名…"}},
        {"install", uu("installing", "install"), false, false, {.text = "安装中…"}},
        {"download with total",
         uu("installing", {}, 12'500'000, 80'000'000),
         false,
         false,
         {.text = "下载中 12 / 80 MB"}},
        {"download without done",
         uu("installing", "download", {}, 80'000'000),
         false,
         false,
         {.text = "下载中 0 / 80 MB"}},
        {"download unknown size", uu("installing"), false, false, {.text = "下载中…"}},
        {"running", uu("installed"), true, false, {.text = "运行中", .help = "UU 开着，可以用 UU 连这台 Mac"}},
        {"not open",
         uu("installed"),
         false,
         false,
         {.text = "没打开",
          .help = "已经装好了，打开后登录你自己的 UU 账号；第一次打开时 UU 会引导你允许屏幕录制",
          .action = "打开 ›"}},
        {"failed",
         uu("failed", {}, {}, {}, "签名不对"),
         false,
         false,
         {.text = "没装好", .failed = true, .help = "签名不对", .action = "重试 ›"}},
        {"failed without error",
         uu("failed"),
         false,
         false,
         {.text = "没装好", .failed = true, .help = "", .action = "重试 ›"}},
        {"failed, retry asked", uu("failed"), false, true, {.text = "正在准备下载…", .spin = true}},
        {"none, install asked", uu("none"), false, true, {.text = "正在准备下载…", .spin = true}},
        {"none", uu("none"), false, false, {.text = "没装 · 可选", .action = "安装 ›"}},
        {"unknown state", uu("weird"), false, false, {.text = "没装 · 可选", .action = "安装 ›"}},
    };
    // Each row runs under its own trace name, so a failure points to the case rather than to the
    // loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(uuValue(c.u, c.running, c.starting), c.want);
    }
}

// mountValue takes an optional record. Absent, and any state other than mounted, connecting or
// unreachable, both give the not-connected row with the how-to action.
TEST(MountRow, EveryCaseOfTheTable) {
    using LM = AgentStatus::LocalMount;
    // Builds a mount with only its state set; the cases below add fields to copies of it.
    auto mount = [](std::string state) {
        LM m;
        m.state = std::move(state);
        return m;
    };
    struct Case {
        const char* name;
        std::optional<LM> m;
        ToolValue want;
    };
    // A cross-border mount with no path is the slow case: it warns and offers acceleration. The
    // same mount with path relay reads as accelerated with a manage action.
    LM slow = mount("mounted");
    slow.crossBorder = true;
    slow.volumeName = "Lily 的盘";
    LM slowRelay = slow;
    slowRelay.path = "relay";
    // The shown name is the volume name or the disk's name, and falls back to 硬盘 when neither is
    // set. A mount with no path at all reads 直连, like path direct.
    LM named = mount("mounted");
    named.disk = AgentStatus::Disk{.name = "T7"};
    named.path = "direct";
    // The unreachable reason becomes the help text, and the action asks why.
    LM unreachable = mount("unreachable");
    unreachable.reason = "对方网络不让直连";
    const std::vector<Case> cases = {
        {"absent", std::nullopt, {.text = "没连 · 可选", .action = "怎么用 ›"}},
        {"slow",
         slow,
         {.text = "已挂载 · 跨境较慢",
          .warn = true,
          .help = "「Lily 的盘」已挂载。你和这台 Mac 不在同一个国家，本月免费加速流量用完了，现在走直连，会比较慢。"
                  "嫌慢可以开通跨境挂载加速。",
          .action = "开通加速 ›"}},
        {"cross-border over relay is not slow", slowRelay, {.text = "已挂载「Lily 的盘」· 加速", .action = "管理 ›"}},
        {"disk name", named, {.text = "已挂载「T7」· 直连", .action = "管理 ›"}},
        {"no name at all", mount("mounted"), {.text = "已挂载「硬盘」· 直连", .action = "管理 ›"}},
        {"connecting", mount("connecting"), {.text = "正在连接「硬盘」…", .spin = true, .action = "管理 ›"}},
        {"unreachable",
         unreachable,
         {.text = "打不通直连", .warn = true, .help = "对方网络不让直连", .action = "为什么 ›"}},
        {"other", mount("idle"), {.text = "没连 · 可选", .action = "怎么用 ›"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mountValue(c.m), c.want);
    }
}

// A fixture over testing::AsyncTest, under which the table reads async::now.
class BackupRow : public testing::AsyncTest {};

TEST_F(BackupRow, EveryKeyOfTheTable) {
    using LM = AgentStatus::LocalMount;
    using B = AgentStatus::Backup;
    const async::WallTime now = async::now();
    auto with = [](std::string state, B b) {
        LM m;
        m.state = std::move(state);
        m.backup = std::move(b);
        return m;
    };
    // A migration backup found on the disk, taken an hour ago on macOS 15.4. It is passed only to
    // cases with found set.
    BackupItem found{.serial = "H7QX", .computerName = "velbrin 4827", .latest = now - 1h, .osVersion = "15.4"};
    bool older = false;
    // systemOlderThan captures older by reference, so one actions object serves every row once the
    // loop sets the flag per case.
    ToolsActions actions{.systemOlderThan = [&older](const std::optional<std::string>&) { return older; },
                         .systemVersion = "15.3.1"};

    struct Case {
        const char* name;
        std::optional<LM> m;
        bool found;
        bool olderSystem;
        ToolValue want;
    };
    // A progress of 0.426 shows as 42%. A running backup with no progress shows the bare running
    // text.
    B running{.enabled = true, .state = "running", .progress = AgentStatus::Progress{.percent = 0.426}};
    B runningBare{.enabled = true, .state = "running"};
    B on{.enabled = true, .state = "idle", .lastSuccess = now - 2h};
    B first{.enabled = true};
    // Four failed records differ only in error text or code. The local_x code reads as not
    // initialised, the retry text counts as checking, the connect error reads as such, and any
    // other error shows 要注意 with the error as help.
    B need{.enabled = true, .state = "failed", .error = "连不上", .errorCode = "local_x"};
    B retrying{.enabled = true, .state = "failed", .error = "盘忙，正在重试"};
    B noconn{.enabled = true, .state = "failed", .error = "连不上备份盘"};
    B fail{.enabled = true, .state = "failed", .error = "空间不够"};
    B held{.enabled = true, .state = "held", .heldBy = "velbrin 4827"};
    B heldAnon{.enabled = true, .state = "held"};
    // Disabled records: checking spins, and a local init that is not ready names its code's cause.
    // Ready reads as initialised but off, and no code reads as optional; all of them warn except
    // ready.
    B checking{.enabled = false, .state = "checking"};
    B offShare{.enabled = false, .local = AgentStatus::LocalInit{.ready = false, .code = "local_share"}};
    B offFormat{.enabled = false, .local = AgentStatus::LocalInit{.ready = false, .code = "local_format"}};
    B offEncrypt{.enabled = false, .local = AgentStatus::LocalInit{.ready = false, .code = "local_encrypt"}};
    B offOther{.enabled = false, .local = AgentStatus::LocalInit{.ready = false}};
    B offReady{.enabled = false, .local = AgentStatus::LocalInit{.ready = true}};
    // A finished migration on a disabled backup offers enabling, even in the case where a found
    // backup is also passed.
    LM migdone = with("mounted", B{.enabled = false});
    migdone.migration = AgentStatus::Migration{.state = "done"};

    const std::string manage = "管理 ›", enable = "开启 ›";
    // The found case keeps only the part of the computer name after the space, here 4827. With an
    // older system, the help cites the backup's 15.4 against this Mac's 15.3.1 shortened to 15.3.
    // A checking record still shows checking even when found is set.
    const std::vector<Case> cases = {
        {"found",
         with("mounted", B{}),
         true,
         false,
         {.text = "4827 · " + Fmt::backupTime(now - 1h),
          .help = "盘上有 velbrin 4827 的换机备份，可以迁移到这台 Mac",
          .action = manage}},
        {"found, older system",
         with("mounted", B{}),
         true,
         true,
         {.text = "有备份 · 要先升级系统",
          .warn = true,
          .help = "备份来自 macOS 15.4，这台 Mac 是 15.3，要先升级才能迁移",
          .action = manage}},
        {"checking",
         with("mounted", checking),
         true,
         false,
         {.text = "正在连接备份盘", .spin = true, .action = manage}},
        {"run", with("mounted", running), false, false, {.text = "正在备份 42%", .action = manage}},
        {"run without progress", with("mounted", runningBare), false, false, {.text = "正在备份", .action = manage}},
        {"paused",
         with("connecting", running),
         false,
         false,
         {.text = "暂停 · Local 断开了", .warn = true, .action = manage}},
        {"on", with("mounted", on), false, false, {.text = "已开启 · " + Fmt::backupTime(now - 2h), .action = manage}},
        {"first", with("mounted", first), false, false, {.text = "已开启 · 还没备份过", .action = manage}},
        {"need", with("mounted", need), false, false, {.text = "盘还没初始化", .warn = true, .action = manage}},
        {"retrying counts as checking",
         with("mounted", retrying),
         false,
         false,
         {.text = "正在连接备份盘", .spin = true, .action = manage}},
        {"noconn", with("mounted", noconn), false, false, {.text = "连不上备份盘", .warn = true, .action = manage}},
        {"fail",
         with("mounted", fail),
         false,
         false,
         {.text = "要注意", .warn = true, .help = "空间不够", .action = manage}},
        {"held", with("mounted", held), false, false, {.text = "暂停 · 4827 在迁移", .action = manage}},
        {"held by someone unnamed",
         with("mounted", heldAnon),
         false,
         false,
         {.text = "暂停 · 另一台 在迁移", .action = manage}},
        {"migdone", migdone, true, false, {.text = "迁移完成 · 没开启", .action = enable}},
        {"off, share",
         with("mounted", offShare),
         false,
         false,
         {.text = "未初始化 · 共享没打开", .warn = true, .action = enable}},
        {"off, format",
         with("mounted", offFormat),
         false,
         false,
         {.text = "未初始化 · 盘格式不对", .warn = true, .action = enable}},
        {"off, encrypt",
         with("mounted", offEncrypt),
         false,
         false,
         {.text = "未初始化 · 盘没加密", .warn = true, .action = enable}},
        {"off, other code",
         with("mounted", offOther),
         false,
         false,
         {.text = "未初始化 · 可选", .warn = true, .action = enable}},
        {"off, ready", with("mounted", offReady), false, false, {.text = "已初始化 · 没开启", .action = enable}},
        {"off, no record", std::nullopt, false, false, {.text = "没开启 · 可选", .action = enable}},
    };
    // The flag must be set before the call, because systemOlderThan reads it through the captured
    // reference.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        older = c.olderSystem;
        EXPECT_EQ(backupValue(c.m, c.found ? std::optional(found) : std::nullopt, actions), c.want);
    }
}

}  // namespace
}  // namespace velbrin::tenant
