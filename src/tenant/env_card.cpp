/*
 * Builds the environment card: a pill that reads normal or counts the alerts, followed by one
 * yellow box per alert text, in the fixed order alertTexts produces.
 */
#include "tenant/env_card.h"

#include "ui/panel_card.h"
#include "ui/small_buttons.h"
#include "view/controls.h"
#include "view/text.h"

namespace velbrin::tenant {

using namespace view;
using namespace ui;

std::vector<std::string> EnvCard::alertTexts(const AgentStatus& s, bool lanOn) {
    std::vector<std::string> alerts;
    if (!s.platform.ok)
        alerts.emplace_back("和平台断开了，正在重连。超过 5 分钟又不是你造成的，算机主过错，会按天退你租金。");
    if (!lanOn) alerts.emplace_back("内网隔离没生效，正在自动恢复。改动系统的防火墙和网络设置算违规。");
    if (!s.network.capped) alerts.emplace_back("限速没生效，正在自动恢复。改动系统的网络设置算违规。");
    if (!s.mdm.enrolled) alerts.emplace_back("设备管理被移除了。这一单会先暂停、人工核对。");
    return alerts;
}

View envCard(const AgentStatus& s, Color accent, Action more) {
    // lanOn is derived separately, so a missing lan record counts as isolation off and raises its
    // alert.
    const std::vector<std::string> alerts = EnvCard::alertTexts(s, EnvCard::lanOn(s));
    // The pill is green "正常" when there are no alerts; otherwise it is yellow with the count, so 2
    // alerts read "2 项要注意".
    View word = alerts.empty() ? Pill("正常", rmGreen, 11.5)
                               : Pill(std::to_string(alerts.size()) + " 项要注意", rmYellow, 11.5);
    std::vector<View> content{CardTop(
        "环境", HStack(VAlign::Center, 8, {word, PinkLink("更多 ›", Weight::Medium, 12, accent, std::move(more))}))};
    for (std::size_t i = 0; i < alerts.size(); ++i) {
        // The first alert sits 10 below the header, and each later one sits 6 below the previous
        // alert.
        content.push_back(Text(alerts[i])
                              .font(11.5)
                              .color(rmText)
                              .lineSpacing(2)
                              .padding({7, 9, 7, 9})
                              .frame({.maxWidth = kInfinity, .alignment = Alignment::leading})
                              .background(RoundedRectangle(10).fill(rmYellow.opacity(0.6)))
                              .padding(Edge::Top, i == 0 ? 10 : 6));
    }
    return PanelCard(white, std::move(content));
}

}  // namespace velbrin::tenant
