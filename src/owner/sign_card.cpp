/*
 * Builds the sign step of the add-host flow. It shows the agreement's title with a link to its
 * full text, an agree checkbox bound to the app state, a continue button and a cancel button.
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

View agreementBox(const Env& env) {
    View link = Button(
        Text("阅读全文 ↗").font(12).color(ink).underline(), [&env] { openPlatformPage(env, "/owner-terms"); },
        PlainButtonStyle());
    View top = HStack(VAlign::Center, 0, {Text("《机主协议》").font(13, Weight::Medium), Spacer(), link});
    View summary = Text("托管的条件、收入和结算、过错和退出……").font(12).color(ink2).padding(Edge::Top, 4);
    return card(VStack(HAlign::Leading, 0, {top, summary})
                    .padding({13, 14, 13, 14})
                    .frame({.maxWidth = kInfinity, .alignment = Alignment::leading}),
                white, 12);
}

}  // namespace

View SignCard(AppState& s, const Env& env) {
    // The checkbox reads and writes the agreement flag on the app state, and that flag also gates
    // the continue button.
    View agree = Checkbox(s.agreeChecked(), "我已阅读并同意《机主协议》", [&s](bool on) { s.setAgreeChecked(on); })
                     .font(12)
                     .foreground(ink);
    // agreeOwner runs as a spawned task, so the click returns at once. The button stays disabled
    // until the box is ticked and while setup is busy, which keeps a second click from starting
    // another task.
    View next = Button(
                    NextLabel("同意并继续"), [&s] { async::spawn(s.agreeOwner()); }, PrimaryButtonStyle())
                    .disabled(!s.agreeChecked() || s.setupBusy());
    View cancel = Button(
        "取消", [&s] { s.cancelSetup(); }, LineButtonStyle());
    View content = VStack(HAlign::Leading, 0,
                          {Text("添加这台 Mac").font(15, Weight::Medium),
                           Text("第一次添加 Mac，请阅读并同意机主协议。").font(12).color(ink2).padding(Edge::Top, 6),
                           agreementBox(env).padding(Edge::Top, 10), agree.padding(Edge::Top, 10),
                           next.padding(Edge::Top, 18), cancel.padding(Edge::Top, 10)});
    return card(content.padding({13, 14, 13, 12}).frame({.maxWidth = kInfinity, .alignment = Alignment::leading}));
}

}  // namespace velbrin::owner
