/*
 * Chooses the text of the yellow notice strip from the status and draws it, optionally followed by
 * a renew link. Before drawing, the text passes through keepParenthesesTogether so a full-width
 * parenthetical never wraps. The strip is marked live for accessibility.
 */
#include "tenant/top_notice.h"

#include "tenant/card_look.h"
#include "ui/palette.h"
#include "view/accessible.h"
#include "view/controls.h"
#include "view/text.h"

namespace velbrin::tenant {

using namespace view;

std::optional<std::string> topNoticeText(const AgentStatus& s) {
    // First match wins, so a scheduled disconnect hides both the pause and the grace-period
    // notices.
    if (s.lock && s.lock->lockAt) {
        return "租期已到，Mac 连不上平台，" + clockTime(*s.lock->lockAt) + " 会断开（会注销，请先保存）";
    }
    if (s.rental && s.rental->paused) return "这台 Mac 已暂时锁住（账号停用、外网断开），核对完自动恢复";
    if (s.rental && s.rental->protectedUntil) {
        return "租期已到，" + clockTime(*s.rental->protectedUntil) + " 前可以续租或备份资料，之后这台 Mac 会被抹掉";
    }
    return std::nullopt;
}

std::string keepParenthesesTogether(const std::string& text) {
    static const std::string open = "（", close = "）", joiner = "\u2060";
    std::string out;
    bool inside = false;
    // Walks the text one UTF-8 character at a time, taking a lead byte plus every following
    // 10xxxxxx continuation byte.
    for (std::size_t i = 0; i < text.size();) {
        // One UTF-8 character: a lead byte and its continuation bytes.
        std::size_t n = 1;
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
        const std::string ch = text.substr(i, n);
        // The joiner goes before each character after the opening parenthesis, including the
        // closing one. For "a（bc）d" joiners land before b, c and the closing parenthesis, never
        // before a, the opening parenthesis or d.
        if (inside) out += joiner;
        out += ch;
        // The flag is set after the character is appended, and nesting is not counted: the first
        // closing parenthesis ends the run.
        if (ch == open) inside = true;
        if (ch == close) inside = false;
        i += n;
    }
    return out;
}

View TopNotice(const std::string& text, bool renew, Action openRenew) {
    // Without renew, `when` yields no link.
    View renewLink = when(renew, Button(Text("续租 ↗").font(12.5, Weight::Medium).color(ui::warnInk).underline(),
                                        std::move(openRenew), PlainButtonStyle())
                                     .fixedSize());
    return HStack(VAlign::FirstTextBaseline, 8,
                  {Text(keepParenthesesTogether(text)).font(12.5, Weight::Medium).color(ui::warnInk), renewLink})
        .padding({9, 12, 9, 12})
        .frame({.maxWidth = kInfinity, .alignment = Alignment::leading})
        .background(RoundedRectangle(10).fill(ui::rmYellow))
        .modifier(view::Accessible{.live = true});  // said as soon as it appears or changes
}

}  // namespace velbrin::tenant
