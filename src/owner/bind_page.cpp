/*
 * Builds the bind page for an unbound Mac from `AppState`: the machine card, a code card whose
 * middle area and action row follow the current bind phase, and the step row. Appearing on screen
 * calls `startBinding`, disappearing calls `stopBinding`, and the retry, refresh and rescan
 * buttons also call `startBinding`. Button actions hold references to the state and the
 * environment, so both must outlive the view.
 */
#include "owner/bind_page.h"

#include <cstdio>

#include "owner/machine_card.h"
#include "owner/qr_view.h"
#include "ui/button_styles.h"
#include "ui/kit.h"
#include "view/accessible.h"
#include "view/controls.h"
#include "view/text.h"

namespace velbrin::owner {

using namespace view;
using namespace ui;

namespace {

// The spinner and the failure box both use this square, so the card keeps its size between those
// phases.
constexpr double kCodeBox = 156;

// The bind link in the browser, for a desktop without a phone at hand. Only
// web links are handed to the browser, whatever the server sent.
void openInBrowser(const Env& env, const std::string& url) {
    // Logged before the check, so every click is recorded; the URL itself is never printed.
    std::fprintf(stderr, "velbrin: open bind url in browser\n");
    // Stricter than `looksLikeUrl`: a link that shows the button but is not http(s) only produces
    // a log line.
    if (!sys::isWebUrl(url)) {
        std::fprintf(stderr, "velbrin: open url failed: not an http or https link\n");
        return;
    }
    // A missing workspace and a refused open produce the same message.
    if (!env.workspace || !env.workspace->openUrl(url)) {
        std::fprintf(stderr, "velbrin: open url failed: the desktop could not open it\n");
    }
}

View failedBox() {
    // The mark is hidden from accessibility; the text beside it carries the meaning.
    View mark = ZStack({Circle().fill(rmYellow), Text("!").font(15, Weight::Medium).color(warnInk)})
                    .frame(28, 28)
                    .modifier(Accessible{.hidden = true});
    return VStack(HAlign::Center, 10, {mark, Text("连不上 velbrin 服务器").font(12.5).color(rmText)})
        .frame(kCodeBox, kCodeBox)
        .background(RoundedRectangle(16).fill(ink.opacity(0.04)));
}

View codeArea(const AppState& s) {
    switch (s.bindPhase()) {
        case BindPhase::starting:
            return Spinner(SpinnerSize::Small).frame(kCodeBox, kCodeBox);
        case BindPhase::waitingScan:
            // While waiting for a scan with no URL yet, the area is left empty.
            return s.bindURL() ? QRView(*s.bindURL()) : View();
        case BindPhase::scanned:
            return WaitingPhone();
        case BindPhase::failed:
            return failedBox();
    }
    // Reached only for a value outside the listed phases.
    return {};
}

View textButton(const std::string& title, Action action) {
    return Button(Text(title).color(ink), std::move(action), PlainButtonStyle());
}

View metaRow(AppState& s, const Env& env) {
    auto restart = [&s] { s.startBinding(); };
    std::vector<View> items;
    switch (s.bindPhase()) {
        case BindPhase::failed:
            items = {textButton("重试", restart)};
            break;
        case BindPhase::scanned:
            items = {Text("等手机确认"), textButton("重新扫码", restart)};
            break;
        // Covers `starting` and `waitingScan`. The browser link is added only while waiting for a
        // scan with a URL that passes `looksLikeUrl`.
        default: {
            items = {Text("5 分钟内有效"), textButton("刷新", restart)};
            const auto& url = s.bindURL();
            if (s.bindPhase() == BindPhase::waitingScan && url && looksLikeUrl(*url)) {
                // Copied, so the action keeps the link even after the state's URL changes.
                const std::string link = *url;
                items.push_back(Button(
                    Text("用浏览器注册").color(ink).underline(true, idMonthLine),
                    [&env, link] { openInBrowser(env, link); }, PlainButtonStyle()));
            }
        }
    }
    return HStack(VAlign::Center, 10, std::move(items)).font(11.5).foreground(ink2);
}

View codeCard(AppState& s, const Env& env) {
    const BindPhase phase = s.bindPhase();
    const char* hint = phase == BindPhase::scanned ? "已扫码，请在手机上确认绑定。" : "用手机扫码，用 Apple 账号登录。";
    // The code area sits closer to the hint (10 instead of 18) in the failed phase.
    View content = VStack(
        HAlign::Center, 0,
        {Text("成为这台 Mac 的机主").font(15, Weight::Medium).frame({.minHeight = 21}),
         Text(hint)
             .font(12)
             .color(ink2)
             .multilineAlignment(TextAlign::Center)
             .frame({.minHeight = 19.2})
             .padding(Edge::Top, 6),
         codeArea(s).padding(Edge::Top, phase == BindPhase::failed ? 10 : 18), metaRow(s, env).padding(Edge::Top, 18)});
    return card(content.padding({14, 16, 14, 16}).frame({.maxWidth = kInfinity}), white, 16);
}

}  // namespace

bool looksLikeUrl(const std::string& text) {
    const auto colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
    const auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!isAlpha(text[0])) return false;
    for (std::size_t i = 1; i < colon; ++i) {
        const char c = text[i];
        if (!isAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
    }
    for (const char c : text) {
        // Bytes above 0x7f pass once cast to unsigned, so non-ASCII text is accepted.
        if (static_cast<unsigned char>(c) <= ' ' || c == '\x7f') return false;
    }
    return true;
}

View BindPage(AppState& s, const Env& env) {
    // The step row shows step 3 once scanned and step 1 otherwise; step 2 is never highlighted
    // here.
    const bool scanned = s.bindPhase() == BindPhase::scanned;
    View page = VStack(HAlign::Center, 10,
                       {MachineCard(s.machine().specLine(), Text(s.displayName()).font(13, Weight::Medium).lineLimit(1),
                                    Tag("未绑定", rmPeach)),
                        codeCard(s, env), BindSteps(scanned ? 3 : 1).padding(Edge::Top, 2)})
                    .padding({2, 14, 0, 14});
    return page.onAppear("bind-page", [&s] { s.startBinding(); }).onDisappear("bind-page", [&s] { s.stopBinding(); });
}

}  // namespace velbrin::owner
