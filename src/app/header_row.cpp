/*
 * Builds the panel's header row: the logo, a host-label pill shown only on a managed Mac, and a
 * menu button labelled "about". The menu's items depend on the update state and on whether the Mac
 * is managed. Buttons call the callbacks in PanelDeps, so the row itself changes no state.
 */
#include <vector>

#include "app/panel_view.h"
#include "ui/asset.h"
#include "ui/palette.h"
#include "view/controls.h"
#include "view/image.h"
#include "view/text.h"

namespace velbrin::app {

using namespace view;
using namespace ui;
using update::UpdateState;

namespace {

std::string hostTooltip(const HostFacts& facts, const owner::AppState& s) {
    std::string inside;
    // Joins the machine name and the city with " · ", skipping empty parts; with both empty the
    // tooltip ends in an empty pair of brackets.
    for (const std::string& part : {s.machine().machineName, facts.city.value_or("")}) {
        if (part.empty()) continue;
        if (!inside.empty()) inside += " · ";
        inside += part;
    }
    return "这台 Mac 的电脑名：" + facts.name + "（" + inside + "）";
}

View logo() {
    const ImageRef lockup = Asset::lockup();
    // When the lockup image does not load, the name is drawn as text instead.
    if (lockup) return Image(lockup).frame(104, 29);
    return Text("velbrin").font(20, Weight::Medium);
}

void addUpdateItems(const PanelDeps& deps, std::vector<MenuItem>& items) {
    const UpdateState& u = deps.state.update();
    // Every case adds one or two items. The payload is the version text for available and the
    // error text for failed.
    switch (u.kind) {
        case UpdateState::Case::available:
            items.push_back(MenuItem::button("更新到 " + u.payload, deps.installUpdate));
            break;
        case UpdateState::Case::opened:
            items.push_back(MenuItem::text("请在安装器里完成更新"));
            break;
        case UpdateState::Case::failed:
            items.push_back(MenuItem::text(u.payload));
            items.push_back(MenuItem::button("重新检查更新", deps.checkForUpdates));
            break;
        case UpdateState::Case::idle:
            items.push_back(MenuItem::button("检查更新", deps.checkForUpdates));
            break;
        case UpdateState::Case::checking:
            items.push_back(MenuItem::text("正在检查更新…"));
            break;
        case UpdateState::Case::latest:
            items.push_back(MenuItem::text("已是最新版本"));
            break;
        case UpdateState::Case::installing:
            items.push_back(MenuItem::text("正在下载更新…"));
            break;
    }
}

std::vector<MenuItem> menuItems(const PanelDeps& deps) {
    std::vector<MenuItem> items{MenuItem::text("velbrin " + deps.version), MenuItem::separator()};
    addUpdateItems(deps, items);
    items.push_back(MenuItem::separator());
    // The diagnostics item appears only on a managed Mac.
    if (deps.state.managed().alreadyManaged) {
        items.push_back(MenuItem::button("发送诊断信息…", deps.openDiagnostics));
        items.push_back(MenuItem::separator());
    }
    items.push_back(MenuItem::button("关于 velbrin", deps.showAbout));
    return items;
}

}  // namespace

View HeaderRow(const PanelDeps& deps) {
    const owner::AppState& s = deps.state;
    View pill;
    if (s.managed().alreadyManaged) {
        // Without a hostFacts callback the facts are default, so the label is empty and no pill is
        // shown.
        const HostFacts facts = deps.hostFacts ? deps.hostFacts() : HostFacts{};
        if (!facts.label.empty()) {
            pill = Text(facts.label)
                       .font(11.5)
                       .color(ink2)
                       .lineLimit(1)
                       .fixedSize()
                       .padding({3, 9, 3, 9})
                       .background(Capsule().fill(ink.opacity(0.05)))
                       .help(hostTooltip(facts, s))
                       .padding(Edge::Leading, 10);
        }
    }
    // A dot beside the label marks an update that is ready to install.
    const bool dot = s.update().is(UpdateState::Case::available);
    View label =
        HStack(VAlign::Center, 4,
               {Text("关于").font(12.5, Weight::Medium).color(ink2), when(dot, Circle().fill(warnDot).frame(7, 7))});
    View menu = MenuButton(label, menuItems(deps)).fixedSize();
    // When the pill is not set it stays an empty View, and the Spacer pushes the menu to the
    // trailing edge.
    return HStack(VAlign::Center, 0, {logo(), pill, Spacer(), menu}).padding({14, 14, 16, 18});
}

}  // namespace velbrin::app
