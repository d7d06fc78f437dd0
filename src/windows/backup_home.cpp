// The backup window's home screen: the state block chosen by the backup's
// key, the facts of the disk, the actions, and the list of backups.

#include "tenant/backup_row_state.h"
#include "tenant/fmt.h"
#include "tenant/tenant_model.h"
#include "ui/window_widgets.h"
#include "view/text.h"
#include "windows/backup_screens.h"

namespace velbrin::windows {

namespace {

using namespace ui;
using tenant::Fmt;
using view::HAlign;
using view::HStack;
using view::Text;
using view::VAlign;
using view::VStack;
using Kind = StBlock::Kind;
using Screen = BackupFlow::Screen;

// A spacer on each side takes up the spare width, which leaves the view in the middle of the row.
View centred(const View& v) {
    return HStack(VAlign::Center, 0, {view::Spacer(), v, view::Spacer()});
}

// Why the companion app has not prepared the disk, from its code.
std::string notReadyReason(const BackupScreen& s, const std::optional<std::string>& code) {
    // Returns the sentence that the not-ready warning puts in front of its instruction. Any other
    // or absent code yields "", so the warning then starts straight with the instruction. For
    // "local_format", the disk's reported format is shown, or "exFAT" when the mount, its disk or
    // the format is missing.
    if (code == "local_format") {
        const auto format = s.lm && s.lm->disk && s.lm->disk->format ? *s.lm->disk->format : std::string("exFAT");
        return "「" + s.disk + "」不是 Mac 格式（" + format + "）。";
    }
    if (code == "local_encrypt") return "「" + s.disk + "」还没加密。";
    if (code == "local_share") return "「" + s.disk + "」的文件共享没打开。";
    return "";
}

// Used for the "off" and "need" keys. The phase bar is at step 1 for "need" or a not-ready mount,
// and at step 2 otherwise. A ready mount adds an ok block, a not-ready one adds a warning with the
// reason, and no mount record adds no block. The enable button is disabled only when the mount is
// not ready, so it stays enabled without a mount record.
View notOn(const BackupScreen& s, const std::string& key) {
    const auto local = s.bk ? s.bk->local : std::nullopt;
    const bool notReady = local && !local->ready;
    const int phase = key == "need" || notReady ? 1 : 2;
    View state;
    if (local && local->ready) {
        state = StBlock{Kind::ok, "已初始化，可以开启了"};
    } else if (notReady) {
        state = StBlock{Kind::warn, "还没初始化",
                        notReadyReason(s, local->code) + "先在你电脑上的 velbrin local 里初始化，做完这里就能开启。"};
    }
    // The actions capture the flow by reference, not s, because s is a local of BackupWindowView
    // and ends with the build.
    BackupFlow& flow = s.flow();
    return VStack(HAlign::Leading, 12,
                  {PhaseBar(phase, {"初始化", "开启", "备份"}, {"在你的电脑上", "在这台 Mac 上", "每天自动"}), state,
                   centred(WinButton(
                       "开启换机备份", [&flow] { flow.start(Screen::enable); }, false, !notReady))});
}

View migDone(const BackupScreen& s) {
    BackupFlow& flow = s.flow();
    return VStack(HAlign::Leading, 12,
                  {StBlock{Kind::ok, "已从旧 Mac 的备份迁移过来",
                           "辅助功能、屏幕录制这类授权要重新点一遍，有些 App 要重新登录。"},
                   centred(WinButton("在这台 Mac 开启换机备份", [&flow] { flow.start(Screen::enable); }))});
}

// Appends the size of the first backup marked current, as in "上次备份 今天 08:30 · 42 GB". The " · " is
// added only when there is a last-backup text, and the loop stops at that item even if it has no
// size.
std::string onText(const BackupScreen& s) {
    std::string text = lastBackupText(s.bk);
    for (const auto& item : s.ctx.model.backups()) {
        if (!item.current) continue;
        if (item.sizeBytes) text += (text.empty() ? "" : " · ") + Fmt::bytes(*item.sizeBytes);
        break;
    }
    return text;
}

// Maps the row-state key to its status block. "fail" and any key not matched below fall through to
// the final warning, which shows the backup's error text or a retry note.
View stateBlock(const BackupScreen& s, const std::string& key) {
    if (key == "paused") {
        auto diag = s.ctx.openDiag;
        return StBlock{.kind = Kind::warn,
                       .title = "暂停，velbrin local 断开了",
                       .text = "盘接回来后自动接着备份。",
                       .extra = UnderlineLink("一直这样？发送诊断信息…", [diag] {
                           if (diag) diag();
                       })};
    }
    if (key == "checking") return StBlock{Kind::info, "正在连接备份盘", "一般一两分钟，不是出错了。", true};
    if (key == "first") return StBlock{Kind::ok, "已开启，每天自动备份", "还没做完过备份。"};
    if (key == "on") return StBlock{Kind::ok, "已开启，每天自动备份", onText(s)};
    // The progress value is a fraction, so 0.426 gives "正在备份 43%". With no backup or progress
    // record, the percent part is empty.
    if (key == "run") {
        return StBlock{.kind = Kind::info,
                       .title = "正在备份 " + percent(s.bk && s.bk->progress ? s.bk->progress->percent : std::nullopt),
                       .extra = runningExtra(s)};
    }
    if (key == "noconn") {
        return StBlock{Kind::warn, "连不上你电脑上的备份盘",
                       "在你电脑上的 velbrin local 里打开「换机备份」，按提示给 smbd 授权。"};
    }
    if (key == "held") {
        const std::string who = s.bk && s.bk->heldBy ? *s.bk->heldBy : std::string("另一台 Mac");
        return StBlock{Kind::info, "暂停中，" + who + " 在迁移", "迁移完自动继续。"};
    }
    return StBlock{Kind::warn, "备份出了问题",
                   s.bk && s.bk->error ? *s.bk->error : std::string("过一会儿会自动再试。")};
}

View actions(const BackupScreen& s, const std::string& key) {
    BackupFlow& flow = s.flow();
    // "现在备份" is enabled only in the "on" and "first" states and only while the flow is not busy.
    const bool canBackUp = (key == "on" || key == "first") && !flow.busy();
    // While confirmOff is set, the link is replaced by an inline confirmation. Its cancel clears
    // the flag and its confirm calls disable.
    View off = flow.confirmOff() ? View(Confirm(
                                       "关闭换机备份？", "以后不再备份。盘上已有的备份留着，换机时还能用。", "关闭",
                                       [&flow] { flow.setConfirmOff(false); }, [&flow] { flow.disable(); }))
                                 : centred(UnderlineLink("关闭换机备份", [&flow] { flow.setConfirmOff(true); }));
    return VStack(HAlign::Leading, 10,
                  {centred(WinButton(
                       "现在备份", [&flow] { flow.backupNow(); }, false, canBackUp)),
                   off});
}

View backupOn(const BackupScreen& s, const std::string& key) {
    // Only an explicit false counts as unencrypted. With no backup record or no encryption value,
    // the row reads as encrypted.
    const bool encrypted = !(s.bk && s.bk->encrypted == false);
    DtCard facts{.rows = {{"盘", diskLine(s.lm)},
                          {"加密", encrypted ? "已加密，只有你能打开"
                                             : "没加密：在你电脑上的 velbrin local 里给「" + s.disk + "」设密码加密"},
                          {"保留", "旧的自动删，不会占满盘"},
                          {"需要", "你的电脑开着、联网、插着盘"}},
                 .keyWidth = 56};
    return VStack(HAlign::Leading, 12, {stateBlock(s, key), facts, actions(s, key)});
}

}  // namespace

// The fraction goes to the bar unscaled, and is 0 when the backup, progress or percent is missing.
// The row beside the bar joins sent bytes and the flow's speed through progressLine.
View runningExtra(const BackupScreen& s) {
    const auto progress = s.bk ? s.bk->progress : std::nullopt;
    const double frac = progress && progress->percent ? *progress->percent : 0;
    return VStack(HAlign::Leading, 6,
                  {BkBar(frac), HStack(VAlign::FirstTextBaseline, 8,
                                       {Text(progressLine(s.bk, s.flow().speed())).font(12).color(ink2), view::Spacer(),
                                        Text("可以照常用").font(12).color(ink3)})});
}

// Finds the row-state key from the mount and any found backup. "off" and "need" go to notOn,
// "found" to the migrate offer, "migdone" to migDone, and every other key to backupOn. The flow's
// error line sits directly under the chosen block.
View homeScreen(const BackupScreen& s) {
    const auto found = s.ctx.model.foundBackup();
    const std::string key(tenant::BackupRowState::of(s.lm, found).name());
    View block;
    if (key == "off" || key == "need") {
        block = notOn(s, key);
    } else if (key == "found") {
        block = migrateOffer(s);
    } else if (key == "migdone") {
        block = migDone(s);
    } else {
        block = backupOn(s, key);
    }
    // The backup list is hidden while paused or failed, and when the model has no backups.
    const bool listed = key != "paused" && key != "fail" && !s.ctx.model.backups().empty();
    return VStack(HAlign::Leading, 14,
                  {WinTitle(machineLabel(s.ctx.model)), VStack(HAlign::Leading, 0, {block, errorLine(s.flow())}),
                   view::when(listed, backupList(s))});
}

}  // namespace velbrin::windows
