/*
 * Builds the environment detail page: a back header and three panel sections for connection,
 * network and this Mac, each a column of label and value rows. Values come straight from the agent
 * status, except the machine text and the system version, which the caller passes in along with
 * the actions.
 */
#include "tenant/env_detail.h"

#include "tenant/card_look.h"
#include "tenant/env_card.h"
#include "tenant/fmt.h"
#include "ui/kit.h"
#include "ui/panel_card.h"
#include "ui/small_buttons.h"
#include "view/controls.h"
#include "view/text.h"

namespace velbrin::tenant {

using namespace view;
using namespace ui;

namespace {

// Labels take a fixed 58-wide column and values fill the rest, so values line up across rows.
View row(const std::string& label, const View& value) {
    return HStack(VAlign::FirstTextBaseline, 9,
                  {Text(label).font(12).color(ink2).frame({.width = 58, .alignment = Alignment::leading}),
                   value.frame({.maxWidth = kInfinity, .alignment = Alignment::leading})});
}

View valueText(const std::string& text) {
    return Text(text).font(12, Weight::Medium).color(ink);
}

View section(const std::string& title, std::vector<View> rows) {
    return PanelCard(white, {SectionLabel(title), VStack(HAlign::Leading, 6, std::move(rows)).padding(Edge::Top, 10)});
}

// "正常 · 3 分钟前", redrawn on the minute the elapsed time changes.
View platformValue(const AgentStatus::Platform& p) {
    // A broken link says so without a time; a healthy link with no lastOk has no time to show.
    if (!p.ok) return valueText("断开了，正在重连");
    if (!p.lastOk) return valueText("正常");
    const async::WallTime lastOk = *p.lastOk;
    // lastOk is captured by value, so the closure does not depend on `p` outliving this call; the
    // text is rebuilt from it on each tick.
    return Periodic(
        60, [lastOk](async::WallTime) -> View { return valueText("正常 · " + Fmt::ago(lastOk)); }, lastOk);
}

std::string networkValue(const AgentStatus& s) {
    // No downstream figure means no speed test yet; an absent upstream figure shows as 0M.
    if (!s.network.down) return "还没测速";
    std::string text =
        "下行 " + std::to_string(*s.network.down) + "M · 上行 " + std::to_string(s.network.up.value_or(0)) + "M";
    if (s.netTestedAt) text += " · " + Fmt::when(*s.netTestedAt);
    return text;
}

}  // namespace

View envDetail(const AgentStatus& s, const std::string& machine, const EnvDetailActions& actions) {
    View header = HStack(
        VAlign::FirstTextBaseline, 10,
        {Button(Text("‹ 返回").font(12.5, Weight::Medium).color(ink2), actions.back, PlainButtonStyle()).fixedSize(),
         Text("环境详情").font(16, Weight::Medium).color(ink), Spacer()});

    View connection = section(
        "连接",
        {row("平台连接", platformValue(s.platform)),
         row("网页远程", valueText(s.relay.connected ? "中转 " + s.relay.name + " 已连上" : "中转没连上，正在重连")),
         row("设备管理", valueText(s.mdm.enrolled ? "正常（velbrin 托管）" : "被移除了"))});

    // The caps are shown only while `capped` is true; otherwise the recovery text replaces them.
    View network = section(
        "网络", {row("网络能力", valueText(networkValue(s))),
                 row("限速", valueText(s.network.capped ? "下行 " + std::to_string(s.network.capDown) + "M · 上行 " +
                                                              std::to_string(s.network.capUp) + "M"
                                                        : "没生效，正在恢复")),
                 row("内网隔离", valueText(EnvCard::lanOn(s) ? "已开启" : "没生效，正在恢复")),
                 row("隔离范围", valueText("10.x\n172.16–31.x\n192.168.x"))});

    // Only major.minor of the system version is shown, so "15.3.1" appears as "macOS 15.3".
    View mac = section(
        "这台 Mac",
        {row("机型", valueText(machine)), row("系统", valueText("macOS " + majorMinor(actions.systemVersion))),
         row("所在地", valueText(s.city.value_or("—"))), row("后台服务", valueText("velbrin-agent " + s.version)),
         row("登录密码", PinkLink("修改 ↗", Weight::Regular, 12, actions.accent, actions.openUserSettings)
                             .help("打开系统设置的「用户与群组」"))});

    return VStack(HAlign::Leading, 4, {header, connection, network, mac});
}

}  // namespace velbrin::tenant
