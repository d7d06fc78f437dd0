/*
 * Computes each tools row's value from the agent status and the model with pure functions, then
 * draws three rows of badge, title, value and optional action link. The action label strings also
 * act as selectors. toolsCard compares them to choose install versus open for UU,
 * scroll-to-connection for the mount window, and the enable versus home screen for backup.
 * Changing a label's text therefore changes which callback or screen is used.
 */
#include "tenant/tools_card.h"

#include "tenant/backup_row_state.h"
#include "tenant/card_look.h"
#include "tenant/fmt.h"
#include "tenant/tenant_view.h"
#include "ui/panel_card.h"
#include "ui/small_buttons.h"
#include "view/accessible.h"
#include "view/controls.h"
#include "view/text.h"

namespace velbrin::tenant {

using namespace view;
using namespace ui;

namespace {

constexpr Color kFailureRed = Color::hex(0xC2304F);

// Decimal megabytes, truncated: 1,500,000 bytes gives "1".
std::string megabytes(std::int64_t bytes) {
    return std::to_string(bytes / 1'000'000);
}

// Prefers the volume name, then the disk's name, then a generic word.
std::string diskLabel(const AgentStatus::LocalMount& m) {
    if (m.volumeName) return *m.volumeName;
    if (m.disk && m.disk->name) return *m.disk->name;
    return "硬盘";
}

// An absent or unknown code reads as merely optional.
std::string localCodeText(const std::optional<std::string>& code) {
    if (code == "local_format") return "盘格式不对";
    if (code == "local_encrypt") return "盘没加密";
    if (code == "local_share") return "共享没打开";
    return "可选";
}

// An action's label without its drawn arrow: "管理 ›" reads "管理".
std::string actionWord(const std::string& label) {
    const std::string arrow = " ›";
    // A label without the arrow suffix is returned unchanged.
    return label.ends_with(arrow) ? label.substr(0, label.size() - arrow.size()) : label;
}

View badge(const std::string& text) {
    // The size is counted in bytes. Two-letter badges like "UU" get 8 points, and three or more
    // bytes get 7.5.
    return Text(text)
        .font(text.size() >= 3 ? 7.5 : 8, Weight::Medium)
        .tracking(-0.2)
        .color(ink)
        .frame(18, 18)
        .background(Fill(ink.opacity(0.07)))
        .modifier(view::Accessible{.hidden = true});  // an icon: the row's title is read instead
}

View valueView(const ToolValue& v) {
    // Failure red takes precedence over the warning colour.
    const Color color = v.failed ? kFailureRed : v.warn ? warnInk : rmText;
    View text = Text(v.text).font(12, Weight::Medium).color(color).lineLimit(1);
    View line = v.spin ? HStack(VAlign::Center, 6, {Spinner(SpinnerSize::Mini), text}) : text;
    return v.help.empty() ? line : line.help(v.help);
}

View row(const std::string& badgeText, const std::string& title, const ToolValue& v, const Action& action, Color accent,
         const std::string& rowHelp) {
    // Two rows can offer the same word ("管理 ›"): the link is read with its row's title.
    View act = v.action.empty() ? View()
                                : Button(v.action, action, TextLinkButtonStyle(accent))
                                      .fixedSize()
                                      .modifier(view::Accessible{.name = actionWord(v.action) + "（" + title + "）"});
    View line = HStack(
        VAlign::Center, 9,
        {badge(badgeText), Text(title).font(12).color(ink2).frame({.width = 58, .alignment = Alignment::leading}),
         HStack(VAlign::Center, 0, {valueView(v), Spacer(), act})});
    return rowHelp.empty() ? line : line.help(rowHelp);
}

}  // namespace

// Checked in order: installing, installed, failed, starting, absent. While downloading with total
// 50,000,000 and done 12,345,678, the text is "下载中 12 / 50 MB". With no positive total it shows a
// bare ellipsis.
ToolValue uuValue(const AgentStatus::UU& u, bool uuRunning, bool uuStarting) {
    if (u.state == "installing") {
        if (u.step == "verify") return {.text = "校验签名…"};
        if (u.step == "install") return {.text = "安装中…"};
        if (u.total.value_or(0) > 0) {
            return {.text = "下载中 " + megabytes(u.done.value_or(0)) + " / " + megabytes(*u.total) + " MB"};
        }
        return {.text = "下载中…"};
    }
    if (u.state == "installed") {
        if (uuRunning) return {.text = "运行中", .help = "UU 开着，可以用 UU 连这台 Mac"};
        return {.text = "没打开",
                .help = "已经装好了，打开后登录你自己的 UU 账号；第一次打开时 UU 会引导你允许屏幕录制",
                .action = "打开 ›"};
    }
    // A failed install that is being retried (uuStarting) falls through to the preparing spinner
    // instead of the retry link.
    if (u.state == "failed" && !uuStarting) {
        return {.text = "没装好", .failed = true, .help = u.error.value_or(""), .action = "重试 ›"};
    }
    if (uuStarting) return {.text = "正在准备下载…", .spin = true};
    return {.text = "没装 · 可选", .action = "安装 ›"};
}

ToolValue mountValue(const std::optional<AgentStatus::LocalMount>& m) {
    if (!m) return {.text = "没连 · 可选", .action = "怎么用 ›"};
    const std::string name = diskLabel(*m);
    const bool relay = m->path == "relay";
    // Only a direct mount across borders warns. A relay mount in the same case shows the ordinary
    // mounted text.
    if (m->state == "mounted" && m->crossBorder.value_or(false) && !relay) {
        return {.text = "已挂载 · 跨境较慢",
                .warn = true,
                .help = "「" + name +
                        "」已挂载。你和这台 Mac 不在同一个国家，本月免费加速流量用完了，现在走直连，会比较慢。"
                        "嫌慢可以开通跨境挂载加速。",
                .action = "开通加速 ›"};
    }
    if (m->state == "mounted") {
        return {.text = "已挂载「" + name + "」· " + (relay ? "加速" : "直连"), .action = "管理 ›"};
    }
    if (m->state == "connecting") return {.text = "正在连接「" + name + "」…", .spin = true, .action = "管理 ›"};
    if (m->state == "unreachable") {
        return {.text = "打不通直连", .warn = true, .help = m->reason.value_or(""), .action = "为什么 ›"};
    }
    return {.text = "没连 · 可选", .action = "怎么用 ›"};
}

ToolValue backupValue(const std::optional<AgentStatus::LocalMount>& m, const std::optional<BackupItem>& found,
                      const ToolsActions& actions) {
    // The same row key statusJson exports, so the JSON and this row agree.
    const std::string key(BackupRowState::of(m, found).name());
    const AgentStatus::Backup* b = m && m->backup ? &*m->backup : nullptr;
    ToolValue v;
    // Only off and migdone get "开启 ›", which toolsCard turns into BackupScreen::enable.
    v.action = (key == "off" || key == "migdone") ? "开启 ›" : "管理 ›";
    if (key == "found" && found) {
        // An unset comparison callback counts as not older, so the backup is offered for
        // migration.
        if (actions.systemOlderThan && actions.systemOlderThan(found->osVersion)) {
            v.text = "有备份 · 要先升级系统";
            v.warn = true;
            v.help = "备份来自 macOS " + majorMinor(found->osVersion.value_or("")) + "，这台 Mac 是 " +
                     majorMinor(actions.systemVersion) + "，要先升级才能迁移";
        } else {
            v.text = found->shortName() + " · " + Fmt::backupTime(found->latest);
            v.help = "盘上有 velbrin " + found->shortName() + " 的换机备份，可以迁移到这台 Mac";
        }
    } else if (key == "checking") {
        v.text = "正在连接备份盘";
        v.spin = true;
    } else if (key == "run") {
        v.text = "正在备份";
        // The percent is multiplied by 100 and truncated: 0.456 gives "45%". A missing or negative
        // value shows no number.
        if (b && b->progress && b->progress->percent && *b->progress->percent >= 0) {
            v.text += " " + std::to_string(static_cast<long long>(*b->progress->percent * 100)) + "%";
        }
    } else if (key == "paused") {
        v.text = "暂停 · Local 断开了";
        v.warn = true;
    } else if (key == "on") {
        v.text = b && b->lastSuccess ? "已开启 · " + Fmt::backupTime(*b->lastSuccess) : "已开启 · 还没备份过";
    } else if (key == "first") {
        v.text = "已开启 · 还没备份过";
    } else if (key == "need") {
        v.text = "盘还没初始化";
        v.warn = true;
    } else if (key == "noconn") {
        v.text = "连不上备份盘";
        v.warn = true;
    } else if (key == "fail") {
        v.text = "要注意";
        v.warn = true;
        v.help = b ? b->error.value_or("") : "";
    } else if (key == "held") {
        std::string holder = "另一台";
        if (b && b->heldBy) {
            holder = *b->heldBy;
            // Drops an 8-byte "velbrin " prefix, so "velbrin Mini-2" becomes "Mini-2".
            if (holder.starts_with("velbrin ")) holder = holder.substr(8);
        }
        v.text = "暂停 · " + holder + " 在迁移";
    } else if (key == "migdone") {
        v.text = "迁移完成 · 没开启";
    } else if (b && b->local && !b->local->ready) {
        v.text = "未初始化 · " + localCodeText(b->local->code);
        v.warn = true;
    } else if (b && b->local) {
        v.text = "已初始化 · 没开启";
    } else {
        v.text = "没开启 · 可选";
    }
    return v;
}

View toolsCard(const AgentStatus& s, const TenantModel& model, const ToolsActions& actions) {
    const ToolValue uu = uuValue(s.uu, model.uuRunning(), model.uuStarting().has_value());
    // Only "打开 ›" opens UU. "安装 ›" and "重试 ›" install. With no action no button is drawn, so
    // installUU is never reached.
    const Action uuAction = uu.action == "打开 ›" ? actions.openUU : actions.installUU;

    const ToolValue mount = mountValue(s.localMount);
    // Only the cross-border acceleration offer asks the mount window to scroll to its connection
    // section.
    const bool toConnection = mount.action == "开通加速 ›";
    // The callbacks are copied into the closure. An unset one makes the link a no-op.
    Action mountAction = [open = actions.openMount, toConnection] {
        if (open) open(toConnection);
    };

    const ToolValue backup = backupValue(s.localMount, model.foundBackup(), actions);
    const BackupScreen screen = backup.action == "开启 ›" ? BackupScreen::enable : BackupScreen::home;
    Action backupAction = [open = actions.openBackup, screen] {
        if (open) open(screen);
    };

    return PanelCard(
        white, {CardTop("工具"),
                VStack(HAlign::Center, 7,
                       {row("UU", "UU 远程", uu, uuAction, actions.accent, ""),
                        row("LO", "本地挂载", mount, mountAction, actions.accent,
                            "在你自己的电脑上用 velbrin local，把 U 盘或移动硬盘挂到这台 Mac；选盘、换盘都在 Local 里"),
                        row("TM", "换机备份", backup, backupAction, actions.accent,
                            "把这台 Mac 上你的账户每天备份到你电脑上的盘，换机时整个搬过去（基于 Time Machine）")})
                    .padding(Edge::Top, 10)});
}

}  // namespace velbrin::tenant
