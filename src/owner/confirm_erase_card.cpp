/*
 * Renders the last step before joining managed hosting: an erase warning, a payout-blocked card
 * when `payoutBlocked()` is set, and two confirmation checkboxes. Continue spawns
 * `startManagedJoin` and is enabled only with both boxes ticked and no setup work running; back
 * clears the blocked flag and returns to the conditions step.
 */
#include "async/spawn.h"
#include "owner/add_host_page.h"
#include "ui/button_styles.h"
#include "ui/kit.h"
#include "view/controls.h"
#include "view/text.h"

namespace velbrin::owner {

using namespace view;
using namespace ui;

namespace {

View fullWidth(const View& v) {
    return v.frame({.maxWidth = kInfinity, .alignment = Alignment::leading});
}

View warning() {
    return card(
        fullWidth(VStack(HAlign::Leading, 6,
                         {SectionLabel("加入托管会抹掉这台 Mac"),
                          Text("所有文件、App、账号和设置都会被删除，无法恢复。之后这台 Mac 由平台管理，你不能再使用。")
                              .font(12)
                              .color(ink)
                              .lineSpacing(4.8)})
                      .padding({13, 14, 13, 12})),
        rmPeach);
}

View payoutBlockedCard(const AppState& s, const Env& env) {
    // Only "due" gets the complete-details wording; any other status gets the open-account
    // wording.
    const bool due = s.payout() == "due";
    // Both wordings open the same platform page, "/payout".
    View top =
        HStack(VAlign::Top, 0,
               {Text(due ? "收款账户：要补充资料" : "还没开通收款账户").font(12, Weight::Medium), Spacer(),
                Button(
                    due ? "去补充 ↗" : "去开通 ↗", [&env] { openPlatformPage(env, "/payout"); }, GoButtonStyle())});
    return card(fullWidth(VStack(HAlign::Leading, 6, {top, Text(PayoutRow::hint(s.payout())).font(12).color(rmText)})
                              .padding({12, 14, 12, 12})),
                rmButter);
}

View confirmations(AppState& s) {
    View backup = Checkbox(s.backupChecked(), "我已备份需要的数据", [&s](bool on) {
                      s.setBackupChecked(on);
                  }).frame({.height = 18});
    View rentOnly = Checkbox(s.rentOnlyChecked(), "我知道加入后这台 Mac 只用来出租", [&s](bool on) {
                        s.setRentOnlyChecked(on);
                    }).frame({.height = 18});
    // The button also stays disabled while `setupBusy()` is true.
    View next = Button(
                    NextLabel("确认，用手机继续"), [&s] { async::spawn(s.startManagedJoin()); }, PrimaryButtonStyle())
                    .disabled(!(s.backupChecked() && s.rentOnlyChecked()) || s.setupBusy());
    View back = Button(
        "返回",
        [&s] {
            // Cleared so the blocked card does not show again on the next visit until it is set
            // again.
            s.setPayoutBlocked(false);
            s.setSetupStep(SetupStep::conditions);
        },
        LineButtonStyle());
    return card(
        fullWidth(VStack(HAlign::Leading, 0,
                         {backup.font(12).foreground(ink), rentOnly.font(12).foreground(ink).padding(Edge::Top, 8),
                          next.padding(Edge::Top, 10), back.padding(Edge::Top, 10)})
                      .padding({13, 14, 13, 12})));
}

}  // namespace

View ConfirmEraseCard(AppState& s, const Env& env) {
    // Without a payout block, an empty view takes the card's place in the stack.
    return VStack(HAlign::Center, 10,
                  {warning(), s.payoutBlocked() ? payoutBlockedCard(s, env) : View(), confirmations(s)});
}

}  // namespace velbrin::owner
