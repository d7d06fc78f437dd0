/*
 * Builds two add-host cards from AppState. The hand-off card shows the join link as a QR code,
 * with the Mac's serial tail and a note to keep the window open until the phone asks for the
 * erase. The erase card's button opens the system erase assistant.
 */
#include "owner/add_host_page.h"
#include "owner/qr_view.h"
#include "ui/button_styles.h"
#include "ui/kit.h"
#include "view/controls.h"
#include "view/text.h"

namespace velbrin::owner {

using namespace view;
using namespace ui;

namespace {

// Keeps the last four characters, or the whole serial when it has four or fewer, so "C02XK1" gives
// "2XK1".
std::string serialTail(const std::string& serial) {
    return serial.size() <= 4 ? serial : serial.substr(serial.size() - 4);
}

}  // namespace

View HandoffCard(const AppState& s) {
    const auto& url = s.joinURL();
    View serial =
        HStack(VAlign::Center, 10,
               {Text("这台 Mac 序列号尾号").font(11.5).color(ink2),
                Text(serialTail(s.machine().serial)).font(11.5, Weight::Medium, Design::Monospaced).color(ink)});
    // Without a join link the QR slot is an empty view, and the card still shows the instruction
    // and the serial line.
    View phone = card(VStack(HAlign::Center, 0,
                             {SectionLabel("用手机继续"), url ? QRView(*url).padding(Edge::Top, 18) : View(),
                              Text("用 iPhone 相机扫码，后面的步骤都在手机上完成。")
                                  .font(12)
                                  .color(ink2)
                                  .multilineAlignment(TextAlign::Center)
                                  .padding(Edge::Top, 6),
                              serial.padding(Edge::Top, 18)})
                          .padding({13, 14, 13, 14})
                          .frame({.maxWidth = kInfinity}));
    View note = card(Text("手机上会提示你什么时候抹掉这台 Mac。在那之前不要关闭这个窗口。")
                         .font(12)
                         .color(ink)
                         .lineSpacing(4.8)
                         .padding({13, 14, 13, 14})
                         .frame({.maxWidth = kInfinity, .alignment = Alignment::leading}),
                     rmSky);
    return VStack(HAlign::Center, 10, {phone, note});
}

View EraseCard(AppState& s) {
    // The button's action captures the AppState by reference, so that object must outlive the
    // view. openEraseAssistant sends the erase notice when a credential loads, then opens the app.
    View content = VStack(HAlign::Leading, 0,
                          {SectionLabel("抹掉这台 Mac"),
                           Text("点下面的按钮打开系统的「抹掉所有内容和设置」，确认后要输入管理员密码。")
                               .font(12)
                               .color(ink2)
                               .padding(Edge::Top, 8),
                           Button(
                               NextLabel("打开抹掉设置", false), [&s] { s.openEraseAssistant(); }, PrimaryButtonStyle())
                               .padding(Edge::Top, 12)});
    return card(content.padding({12, 14, 12, 12}).frame({.maxWidth = kInfinity, .alignment = Alignment::leading}));
}

}  // namespace velbrin::owner
