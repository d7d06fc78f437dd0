/*
 * Draws the link row at the foot of the panel as capsule buttons. The rented flag decides whether
 * the rules and lease links join the help link, which is always present.
 */
#include "tenant/panel_links.h"

#include "ui/palette.h"
#include "view/controls.h"
#include "view/image.h"
#include "view/text.h"

namespace velbrin::tenant {

using namespace view;
using namespace ui;

namespace {

View pill(const char* icon, const char* text, Action action) {
    // Unbounded max width lets the pills share the row equally, and the capsule content shape
    // makes the whole capsule clickable, not just its text.
    View label = HStack(VAlign::Center, 5, {Symbol(icon, 11, Weight::Medium), Text(text).font(12, Weight::Medium)})
                     .foreground(rmText)
                     .frame({.maxWidth = kInfinity})
                     .frame({.height = 30})
                     .background(ZStack({Capsule().fill(white), Capsule().strokeBorder(rmLine.over(white), 1)}))
                     .contentShape(Capsule());
    return Button(label, std::move(action), PlainButtonStyle());
}

}  // namespace

View panelLinks(bool rented, const LinkActions& actions) {
    View rules;
    View mine;
    if (rented) {
        rules = pill("book", "使用规则", actions.openTerms)
                    .help(
                        "不能关掉后台服务、移除设备管理、主动关机断网、抹盘重装、挖矿或转租；"
                        "疑似违规会暂停这一单、人工核对，属实才结束租用");
        mine = pill("arrow.up.right", "我的租用", actions.openMe);
    }
    // The help pill reuses openMe, the same action as the lease pill.
    return HStack(VAlign::Center, 6, {rules, mine, pill("questionmark.circle", "遇到问题", actions.openMe)});
}

}  // namespace velbrin::tenant
