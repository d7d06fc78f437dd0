/*
 * Builds the local-mount window from the tenant model's local mount. It shows a status block
 * chosen from the mount state, a facts card when the state is not idle, and a closing note. The
 * view carries a task that refreshes the model every 3 seconds for as long as the task runs. The
 * window that hosts this view watches the model, so each refresh can rebuild the view with the new
 * state.
 */
#include "windows/mount_window_view.h"

#include "async/sleep.h"
#include "tenant/fmt.h"
#include "tenant/labels.h"
#include "tenant/tenant_model.h"
#include "ui/window_widgets.h"
#include "view/text.h"
#include "windows/backup_texts.h"
#include "windows/window_frame.h"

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
using Web = std::function<void(const std::string&)>;

// Loops forever and never returns on its own; it ends only when the task holding it is cancelled.
async::Task<void> refreshLoop(tenant::TenantModel& model) {
    while (true) {
        co_await model.refresh();
        co_await async::sleep(3);
    }
}

// Returns an em dash when there is no mount, no disk or no total size. Otherwise it returns "used
// / total", or the total alone when usedBytes is unset, followed by " · format" when a format is
// known.
std::string capacity(const std::optional<LocalMount>& lm) {
    if (!lm || !lm->disk || !lm->disk->totalBytes) return "—";
    const auto& d = *lm->disk;
    std::string s =
        d.usedBytes ? Fmt::bytes(*d.usedBytes) + " / " + Fmt::bytes(*d.totalBytes) : Fmt::bytes(*d.totalBytes);
    if (d.format) s += " · " + *d.format;
    return s;
}

// Adds the latency only when it is known, e.g. the path text followed by " · 42 ms".
std::string routeText(const LocalMount& lm) {
    std::string s = pathText(lm.path);
    if (lm.latencyMs) s += " · " + std::to_string(*lm.latencyMs) + " ms";
    return s;
}

View hints() {
    std::vector<View> rows;
    for (const char* hint : {"换个网络，比如手机热点", "在路由器里打开 UPnP", "确认网络开着 IPv6"}) {
        rows.push_back(HStack(VAlign::Center, 0,
                              {view::Circle().fill(ink2).frame(4.5, 4.5).frame(
                                   view::Frame{.width = 16, .alignment = view::Alignment::leading}),
                               Text(hint).font(12).color(ink2).lineSpacing(4.8)}));
    }
    return VStack(HAlign::Leading, 2, std::move(rows));
}

View statusBlock(const std::string& state, bool slow, const std::string& disk, const Web& web) {
    // The slow check comes first because a slow mount is also in the mounted state. Any state not
    // matched below, idle included, gets the not-connected block with its help button.
    if (state == "mounted" && slow) {
        return StBlock{Kind::warn, "已挂载，但比较慢", "你和这台 Mac 不在同一个国家，本月免费加速用完了。"};
    }
    if (state == "mounted") return StBlock{Kind::ok, "已挂载，在访达侧边栏里叫「" + disk + "」"};
    if (state == "connecting") return StBlock{Kind::info, "正在连接「" + disk + "」", "一般几秒钟。", true};
    if (state == "unreachable") {
        return StBlock{.kind = Kind::warn,
                       .title = "打不通直连，换机备份也暂停了",
                       .text = "可以在你自己的电脑那边试试：",
                       .extra = VStack(HAlign::Leading, 4, {hints(), Lead("改好后会自动重新连上。")})};
    }
    return StBlock{.kind = Kind::info,
                   .title = "没连",
                   .text = "在你自己的电脑上用 velbrin local，把 U 盘或移动硬盘挂过来。",
                   .extra = WinButton(
                       "怎么用 ↗", [web] { web("/help/local"); }, true)};
}

}  // namespace

view::View MountWindowView(tenant::TenantModel& model, Web openWeb) {
    const Web web = webOpener(std::move(openWeb));
    const auto lm = localMountOf(model);
    const std::string state = lm ? lm->state : "idle";
    const std::string disk = diskName(lm);
    // All three conditions are needed: the state is mounted, crossBorder is explicitly true (an
    // unset optional compares unequal), and the path is not relay. lm is non-null here because
    // state can only be mounted when it came from lm.
    const bool slow = state == "mounted" && lm->crossBorder == true && lm->path != "relay";

    View details;
    if (state != "idle") {
        std::vector<DtCard::Row> rows;
        const std::string cap = capacity(lm);
        rows.push_back({"盘", disk});
        // The third field flags the row as empty when the capacity fell back to the dash; the
        // interface row below does the same when no interface is known.
        rows.push_back({"容量", cap, cap == "—"});
        const auto iface = lm && lm->disk ? lm->disk->interface : std::nullopt;
        rows.push_back({"接口", iface.value_or("—"), !iface});
        // The route row appears only when mounted; routeText dereferences lm, which is present in
        // that state.
        if (state == "mounted") rows.push_back({"线路", routeText(*lm)});
        if (slow) rows.push_back({"加速", "本月免费额度用完"});
        View extra;
        if (slow) {
            extra = VStack(
                HAlign::Leading, 8,
                {WinButton("开通跨境加速 ↗", [web] { web("/me"); }),
                 Fine(
                     "450 "
                     "日元/月，在网站「我的租用」里开通，按这一单剩下的天数收，之后跟着续租按月收。日卡、周卡免费。")});
        }
        details = DtCard{.rows = std::move(rows), .keyWidth = 56, .extra = extra};
    }

    // When idle, details stays a default View, so the card is simply absent from the column.
    return windowFrame({WinTitle(machineLabel(model)), statusBlock(state, slow, disk, web), details,
                        Fine("换盘、断开在你电脑上的 velbrin local 里。")})
        .task("mount-refresh", [&model] { return refreshLoop(model); });
}

}  // namespace velbrin::windows
