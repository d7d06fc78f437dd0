// The home screen's offer to migrate from a backup found on the disk, with
// the macOS upgrade this Mac may need first.

#include "tenant/fmt.h"
#include "tenant/tenant_model.h"
#include "ui/window_widgets.h"
#include "update/os_upgrade.h"
#include "view/controls.h"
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
using Screen = BackupFlow::Screen;

// Label of the secondary button that skips migration and goes to the enable screen; the migrate
// and upgrade offers both use it.
constexpr const char* kSkip = "不迁移，开启本机的换机备份";
constexpr const char* kRestartNote = "重启安装大约 20～40 分钟，这段时间连不上。";

View buttonRow(std::vector<View> buttons) {
    return HStack(VAlign::Center, 10, std::move(buttons));
}

// Used when this Mac's macOS is not older than the backup's. After a finished upgrade, the block
// reports the new version; otherwise it names the backup's computer, time and version. Both
// buttons are disabled while any backup is being erased.
View canMigrate(const BackupScreen& s, const tenant::BackupItem& f) {
    const auto& up = s.ctx.upgrade;
    BackupFlow& flow = s.flow();
    View block;
    if (up.state() == "done") {
        block = StBlock{Kind::info, "已升到 macOS " + shortOS(up.here()), "可以从这份备份迁移了。"};
    } else {
        std::string when = Fmt::backupTime(f.latest);
        if (f.osVersion) when += " · macOS " + shortOS(*f.osVersion);
        block = StBlock{Kind::info, "「" + s.disk + "」上有 " + f.computerName + " 的备份",
                        when + "，可以整个迁移到这台 Mac。"};
    }
    const bool erasing = s.bk && s.bk->deleting;
    return VStack(HAlign::Leading, 12,
                  {block, VStack(HAlign::Leading, 8,
                                 {WinButton(
                                      "从备份迁移", [&flow] { flow.start(Screen::migrate); }, false, !erasing),
                                  WinButton(
                                      kSkip, [&flow] { flow.start(Screen::enable); }, true, !erasing)})});
}

// Redrawn every second while an upgrade waits for its restart.
View readyBlock(const update::OSUpgrade& up, const std::string& v) {
    return view::Periodic(
               1,
               [&up, v](async::WallTime now) -> View {
                   // A missing deadline counts as now, so the block shows the preparing text
                   // instead of a countdown.
                   const auto deadline = up.deadline().value_or(now);
                   // Once the restart time has passed, the countdown is dropped and the block
                   // waits for the system to restart on its own.
                   if (deadline <= now) {
                       return StBlock{Kind::warn, "正在准备安装 macOS " + v,
                                      std::string("系统准备好就会自动重启安装……先保存好正在做的东西。") + kRestartNote,
                                      true};
                   }
                   return StBlock{
                       .kind = Kind::warn,
                       .title = "更新已下载好，大约 " + up.atTime() + " 自动重启安装 macOS " + v,
                       .text = std::string("先保存好正在做的东西。") + kRestartNote,
                       .extra = Text("还有 " + up.countdown(now)).font(12, view::Weight::Medium).color(warnInk)};
               })
        .id("upgrade-ready");
}

// Follows the upgrade's state. "ready" gets the countdown block and "installing" a notice that
// connections will drop. Any other state is treated as downloading: the title carries a percent
// only once a fraction is known, and the bar stays at 0 until then.
View upgrading(const BackupScreen& s, const std::string& v) {
    const auto& up = s.ctx.upgrade;
    if (up.state() == "ready") return readyBlock(up, v);
    if (up.state() == "installing") {
        return StBlock{
            Kind::warn, "正在重启安装 macOS " + v,
            "velbrin 和 UU 远程马上会断开。装好后自动回来，大约 20～40 分钟，可以在网站「我的租用」里看进度。", true};
    }
    const auto frac = up.fraction();
    std::string title = "正在下载 macOS " + v;
    if (frac) title += " · " + percent(frac);
    return StBlock{.kind = Kind::info,
                   .title = title,
                   .spin = true,
                   .extra = VStack(HAlign::Leading, 6,
                                   {BkBar(frac.value_or(0)),
                                    HStack(VAlign::FirstTextBaseline, 8,
                                           {Text("下载时可以照常用这台 Mac。").font(12).color(ink2), view::Spacer(),
                                            Text("下载好了会提示你").font(12).color(ink3)})})};
}

// Reached only through migrateOffer, which has already checked that a backup is found;
// foundBackup() is dereferenced here on that basis. The upgrade targets the backup's full version
// string, not the shortened v used in the texts.
View upgradeOffer(const BackupScreen& s, const std::string& v) {
    auto& up = s.ctx.upgrade;
    BackupFlow& flow = s.flow();
    const std::string target = s.ctx.model.foundBackup()->osVersion.value_or("");
    // After a failure, the title adds the mapped reason only when the agent gave a non-empty one.
    // Retry stays disabled while the upgrade is busy.
    if (up.state() == "failed") {
        std::string title = "升级没成功";
        if (up.failure() && !up.failure()->empty()) title += "：" + upgradeFailText(*up.failure());
        auto web = s.web;
        return VStack(
            HAlign::Leading, 12,
            {StBlock{Kind::warn, title,
                     "这台 Mac 还是 macOS " + shortOS(up.here()) + "，东西都没动。可以再试一次，还不行就联系客服。"},
             buttonRow({WinButton(
                            "再试一次", [&up, target] { up.begin(target); }, false, !up.busy()),
                        WinButton(
                            "联系客服 ↗", [web] { web("/contact"); }, true)}),
             WinButton(
                 kSkip, [&flow] { flow.start(Screen::enable); }, true)});
    }
    return VStack(
        HAlign::Leading, 12,
        {StBlock{Kind::warn, "这台 Mac 的系统比备份旧，先升级才能迁移",
                 "备份来自 macOS " + v + "，这台 Mac 是 macOS " + shortOS(up.here()) + "。"},
         DtCard{.rows = {{"升到", "macOS " + v},
                         {"怎么升", "平台推送，不用密码，不用去系统设置"},
                         {"要多久",
                          "先在后台下载，可以照常用；下载完会提示你大约几点重启安装，装的时候大约 20～40 分钟不能用"},
                         {"注意", "只升不降；升级用的时间不补租期，这段时间重启不算这台 Mac 出故障"}},
                .keyWidth = 56},
         VStack(HAlign::Leading, 8,
                {WinButton(
                     "把这台 Mac 升到 macOS " + v, [&up, target] { up.begin(target); }, false, !up.busy()),
                 WinButton(
                     kSkip, [&flow] { flow.start(Screen::enable); }, true)})});
}

}  // namespace

// Picks what to show for a found backup. No backup gives an empty view, and a Mac not older than
// the backup gets the migrate choice. An older Mac sees the upgrade's progress while one is
// active, and the upgrade offer otherwise.
View migrateOffer(const BackupScreen& s) {
    const auto found = s.ctx.model.foundBackup();
    if (!found) return {};
    const auto& up = s.ctx.upgrade;
    if (!up.older(found->osVersion)) return canMigrate(s, *found);
    const std::string v = shortOS(found->osVersion.value_or(""));
    if (up.active()) return upgrading(s, v);
    return upgradeOffer(s, v);
}

}  // namespace velbrin::windows
