/*
 * Builds the account card from the rental record, the model's verification state and the caller's
 * actions. AccountCard picks one face. The verified face is used when verification is done or the
 * rental is not active. Otherwise one of three pending faces is used: accounts that do not match,
 * the Mac signed in to Apple, or no Apple account on the Mac. pendingFace assembles each pending
 * face and appends the model's unavailability message and, when the rental has one, a deadline
 * line.
 */
#include "tenant/account_card.h"

#include "tenant/card_look.h"
#include "tenant/fmt.h"
#include "tenant/labels.h"
#include "ui/kit.h"
#include "ui/panel_card.h"
#include "ui/small_buttons.h"
#include "view/accessible.h"
#include "view/controls.h"
#include "view/image.h"
#include "view/text.h"

namespace velbrin::tenant {

using namespace view;
using namespace ui;

namespace {

constexpr Color kFailureRed = Color::hex(0xC2304F);

// The first character (not byte) of a UTF-8 text.
std::string firstCharacter(const std::string& text) {
    if (text.empty()) return text;
    std::size_t n = 1;
    while (n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) ++n;
    return text.substr(0, n);
}

View verifiedFace(const AgentStatus::Rental& r, const TenantModel& model, const AccountActions& actions) {
    // A record with no tenant name falls back to a fixed label, and that label also supplies the
    // avatar's initial.
    const std::string name = r.tenantName.value_or("租客");
    View avatar = ZStack({Circle().fill(identityGradient(idFill(model))),
                          Text(firstCharacter(name)).font(17, Weight::Medium).color(ink)})
                      .frame(40, 40)
                      .modifier(view::Accessible{.hidden = true});  // the name beside it is read instead
    View who = VStack(HAlign::Leading, 0,
                      {Text(name).font(13, Weight::Medium).color(ink).lineLimit(1),
                       (Text("管理员 · ") + Text(actions.loginName).monospaced())
                           .font(11)
                           .color(ink2)
                           .lineLimit(1)
                           .padding(Edge::Top, 3)});
    // The status test is passed to `when`, so the verified tag is tied to an active rental. An
    // inactive rental shows this face as well.
    return card(HStack(VAlign::Center, 10,
                       {avatar, who, Spacer(),
                        when(r.status == "active",
                             Tag("✓ 已验证", rmGreen)
                                 .modifier(view::Accessible{.role = view::AccessibleRole::Tag, .name = "已验证"}))})
                    .padding({8, 8, 8, 12})
                    .frame({.maxWidth = kInfinity, .alignment = Alignment::leading}),
                white, 14);
}

ButtonStyle signInStyle() {
    return [](const View& label, ButtonState s) {
        return label.font(13, Weight::Medium)
            .foreground(white)
            .frame({.maxWidth = kInfinity})
            .frame({.height = 34})
            .background(Capsule().fill(s.pressed ? black : ink))
            .contentShape(Capsule());
    };
}

View signInButton(const TenantModel& model, const AccountActions& actions) {
    // While starting, the icon becomes a spinner and the button is disabled, which blocks a second
    // start. While waiting, the label asks the user to finish in the browser.
    const bool starting = model.verify().is(VerifyUI::Case::starting);
    const bool waiting = model.verify().is(VerifyUI::Case::waiting);
    View icon = starting ? Spinner(SpinnerSize::Mini, white) : Symbol("apple.logo", 13, Weight::Medium);
    View label = HStack(VAlign::Center, 6, {icon, Text(waiting ? "在浏览器里完成登录后回到这里" : "通过 Apple 登录")});
    return Button(label, actions.startVerify, signInStyle()).disabled(starting);
}

View deadlineLine(async::WallTime deadline) {
    return Periodic(
        60,
        [deadline](async::WallTime now) -> View {
            return (Text("请在 ") + Text(Fmt::left(secondsBetween(now, deadline))).weight(Weight::Medium) +
                    Text(" 内完成验证，超时会被关闭。"))
                .font(11.5)
                .color(rmText);
        },
        countdownAnchor(deadline));
}

View pendingFace(const char* tag, Color fill, const char* title, const Text& text, const View& buttons,
                 const AgentStatus::Rental& r, const TenantModel& model) {
    View unavailable;
    // The message appears only in the unavailable state. Otherwise it stays an empty View, like
    // `deadline` when the rental has no verifyDeadline.
    if (model.verify().is(VerifyUI::Case::unavailable)) {
        unavailable = Text(model.verify().message).font(11.5).color(kFailureRed).padding(Edge::Top, 6);
    }
    View deadline;
    if (r.verifyDeadline) deadline = deadlineLine(*r.verifyDeadline).padding(Edge::Top, 7);
    return PanelCard(white, {CardTop("账号", Pill(tag, fill, 11.5)),
                             Text(title).font(14.5, Weight::Medium).color(ink).padding(Edge::Top, 10),
                             text.font(12).color(ink2).lineSpacing(2).padding(Edge::Top, 3),
                             buttons.padding(Edge::Top, 9), unavailable, deadline});
}

}  // namespace

View AccountCard(const AgentStatus::Rental& r, const TenantModel& model, const AccountActions& actions) {
    // An active rental with verifiedAt set, or any rental that is not active, takes the verified
    // face. Only active, unverified rentals reach the pending faces.
    if (r.verifiedAt || r.status != "active") return verifiedFace(r, model, actions);

    View openSettings = Button("打开系统设置", actions.openAccountSettings, MiniButtonStyle()).fixedSize();
    // The mismatch face gives way while a verification is waiting, so a retry in progress does not
    // show the previous error.
    if (r.verifyError == "appleid_mismatch" && !model.verify().is(VerifyUI::Case::waiting)) {
        return pendingFace(
            "不一致", rmPink, "Mac 账户和 velbrin 账户不一致",
            Text("这台 Mac 上登录的 Apple 账户，不是你注册 velbrin 时用的那个。请在 Mac "
                 "系统设置里换成注册时的账户，再验证一次。"),
            HStack(VAlign::Center, 8,
                   {openSettings, Button("再验证一次", actions.startVerify, MiniButtonStyle(true)).fixedSize()}),
            r, model);
    }
    // With the Mac signed in to Apple, the sign-in button is offered. Otherwise only the settings
    // button is shown.
    if (model.appleSignedIn()) {
        return pendingFace("未完成", rmYellow, "登录 velbrin",
                           Text("需要使用这台 ") + Text("Mac").color(rmText) + Text(" 上的 Apple 账户登录。"),
                           signInButton(model, actions), r, model);
    }
    return pendingFace("未完成", rmYellow, "这台 Mac 还没登录 Apple 账户",
                       Text("需要使用注册 velbrin ") + Text("相同的").color(rmText) + Text(" Apple 账户。"),
                       openSettings, r, model);
}

}  // namespace velbrin::tenant
