// Opening Migration Assistant on a backup found on the shared disk.

#include "tenant/fmt.h"
#include "tenant/tenant_model.h"
#include "ui/window_widgets.h"
#include "update/os_upgrade.h"
#include "view/text.h"
#include "windows/backup_screens.h"

namespace velbrin::windows {

namespace {

using namespace ui;
using tenant::Fmt;
using update::shortOS;
using view::HAlign;
using view::HStack;
using view::Text;
using view::VAlign;
using view::VStack;
using Kind = StBlock::Kind;
using Mark = CheckList::Mark;

// After Migration Assistant is open, lists the steps to follow in it. The steps name the found
// backup, or "旧 Mac" when none is found, and a link opens the web page "/me" through the copied
// opener.
View opened(const BackupScreen& s) {
    const auto found = s.ctx.model.foundBackup();
    const std::string from = found ? found->shortName() : std::string("旧 Mac");
    auto web = s.web;
    return VStack(
        HAlign::Leading, 12,
        {StBlock{.kind = Kind::ok,
                 .title = "迁移助理已打开",
                 .extra = VStack(
                     HAlign::Leading, 2,
                     {Lead("在迁移助理里："), Lead("1. 选「从 Mac、Time Machine 备份或启动磁盘」"),
                      Lead("2. 选「" + s.disk + "」上「" + from + "」的备份"), Lead("3. 选要迁移的账户，开始")})},
         Lead("开始后这台 Mac 会注销，velbrin 跟着关掉。用 UU "
              "远程的话，先改用网页远程（在网站「我的租用」里打开），它在登录界面也能连。"),
         UnderlineLink("我的租用 ↗", [web] { web("/me"); })});
}

// Migration is enabled only when this Mac's macOS is not older than the backup's, the disk is in
// the "mounted" state, and the flow is not busy. While the flow is busy, the button shows the
// checking text.
View offer(const BackupScreen& s, const tenant::BackupItem& f) {
    BackupFlow& flow = s.flow();
    const auto& up = s.ctx.upgrade;
    const bool older = up.older(f.osVersion);
    // mounted also guards the later read of s.lm->path, which happens only in its true branch,
    // where s.lm is known to be present.
    const bool mounted = s.lm && s.lm->state == "mounted";
    const std::string here = up.here();
    const std::string v = f.osVersion ? shortOS(*f.osVersion) : std::string();

    std::string from = f.computerName;
    if (f.model) from += "（" + *f.model + "）";
    DtCard card{.title = "「" + s.disk + "」上的备份",
                .state = std::pair<std::string, Color>{"velbrin 换机备份 · 已验证", okInk},
                .rows = {{"来自", from},
                         {"时间", Fmt::backupTime(f.latest)},
                         {"系统", f.osVersion ? "macOS " + v : "—", !f.osVersion}},
                .keyWidth = 56};
    CheckList checks{
        {older ? std::pair{Mark::warn, "这台 Mac 是 macOS " + here + "，比备份旧（" + v + "），要先升级才能迁移"}
               : std::pair{Mark::ok, "这台 Mac 是 macOS " + here + "，不低于备份时的版本"},
         mounted ? std::pair{Mark::ok, "「" + s.disk + "」由 velbrin local 共享中（" + pathText(s.lm->path) + "）"}
                 : std::pair{Mark::dim, "「" + s.disk + "」没在共享"}}};
    std::vector<View> buttons = {WinButton(
        flow.busy() ? "正在检查备份盘…" : "打开迁移助理", [&flow] { flow.openMigration(); }, false,
        !older && mounted && !flow.busy())};
    // An older Mac also gets a secondary button that sends the flow back to the home screen.
    if (older) {
        buttons.push_back(WinButton(
            "回去先升级系统", [&flow] { flow.setScreen(BackupFlow::Screen::home); }, true));
    }
    return VStack(HAlign::Leading, 12,
                  {card, checks,
                   StBlock{Kind::warn, "开始迁移后会注销",
                           "velbrin 和 UU 远程都会断开。请用网页远程看进度；传完 Mac "
                           "会自动重启，再在「迁移已完成」画面点「完成」。网站「我的租用」里也能看到进行到哪一步。"},
                   HStack(VAlign::Center, 10, std::move(buttons))});
}

}  // namespace

// Once the flow records that Migration Assistant was opened, the steps show even if the backup is
// no longer found. Otherwise the screen shows the offer for the found backup, or a warning when
// there is none, with the flow's error line below.
View migrateScreen(const BackupScreen& s) {
    View body;
    if (s.flow().migOpened()) {
        body = opened(s);
    } else if (const auto found = s.ctx.model.foundBackup()) {
        body = offer(s, *found);
    } else {
        body = StBlock{Kind::warn, "盘上没有可以迁移的备份", "只有 velbrin 创建、而且是你自己的换机备份才能迁移。"};
    }
    return VStack(HAlign::Leading, 14,
                  {WinTitle("从换机备份迁移"), VStack(HAlign::Leading, 0, {body, errorLine(s.flow())})});
}

}  // namespace velbrin::windows
