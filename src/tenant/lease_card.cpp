/*
 * Builds the lease card from one rental and a moment: status word and colour, the countdown, an
 * elapsed-time bar and a renewal row. LeaseCard wraps leaseCardAt in a once-a-minute Periodic, so
 * each tick rebuilds the card from the captured rental and the current moment.
 */
#include "tenant/lease_card.h"

#include <algorithm>

#include "tenant/card_look.h"
#include "tenant/fmt.h"
#include "ui/kit.h"
#include "ui/panel_card.h"
#include "ui/small_buttons.h"
#include "view/accessible.h"
#include "view/controls.h"
#include "view/text.h"

namespace velbrin::tenant {

using namespace view;
using namespace ui;

namespace {

std::string priceText(const AgentStatus::Rental& r) {
    return r.monthPrice ? "JP¥" + grouped(*r.monthPrice) : "";
}

std::string kindLabel(const AgentStatus::Rental& r) {
    if (r.kind == "week") return "周卡 · " + (r.weekPrice ? "JP¥" + grouped(*r.weekPrice) : "");
    return "月卡 · " + priceText(r);
}

}  // namespace

View leaseCardAt(const AgentStatus::Rental& r, async::WallTime now, const Action& openRenew) {
    // A missing end is taken as now, so the card reads as ended with 0 s left.
    const async::WallTime end = r.endsAt.value_or(now);
    const double left = secondsBetween(now, end);
    // A protection deadline marks the lease ended whatever the clock says; a negative left value
    // still counts as soon.
    const bool ended = r.protectedUntil.has_value() || end <= now;
    const bool soon = left < 86'400;

    // Paused outranks ended, which outranks soon; any of the three turns the pill yellow.
    const char* word = r.paused ? "暂停核对中" : ended ? "已到期" : soon ? "快到期" : "使用中";
    const Color fill = (r.paused || ended || soon) ? rmYellow : rmGreen;

    View remaining = HStack(VAlign::FirstTextBaseline, 0,
                            {Text(ended ? "已到期" : "剩余 " + Fmt::left(left)).font(15, Weight::Medium), Spacer(6),
                             Text(Fmt::when(end) + " 到期").font(11.5).color(ink2).lineLimit(1)});

    View bar;
    if (r.startedAt) {
        // Elapsed time over total time, with the total kept at least one second so an end at or
        // before the start cannot divide by zero. A lease started 10 days ago with a 20-day span
        // gives 0.5.
        const double frac = secondsBetween(*r.startedAt, now) / std::max(secondsBetween(*r.startedAt, end), 1.0);
        bar = ThinBar(frac, rmText, ink.opacity(0.08), 4)
                  .modifier(view::Accessible{.name = "租期"})
                  .padding(Edge::Top, 7);
    }

    View bottom;
    // A renewed lease shows only the note, without the renew button.
    if (r.renewed.value_or(false)) {
        bottom = Text(r.kind == "week" ? "已续租" : "已续租下一个月").font(12).color(ink2);
    } else {
        std::string text;
        if (r.protectedUntil) {
            text = clockTime(*r.protectedUntil) + " 前续租不抹盘";
        } else if (soon) {
            text = "续了就不会被抹掉";
        } else if (r.kind == "trial") {
            text = priceText(r) + " / 月起";
        } else {
            text = kindLabel(r);
        }
        bottom = HStack(VAlign::Center, 0,
                        {Text(text).font(12).color(ink2).lineLimit(1), Spacer(6),
                         Button("续租", openRenew, MiniButtonStyle()).fixedSize()});
    }

    return PanelCard(white,
                     {CardTop("租期", Pill(word, fill, 11.5)), remaining.padding(Edge::Top, 10), bar,
                      when(soon && !ended, Text("退租记得带走需要的文件。到期 1 小时后这台 Mac 会被抹掉，无法找回。")
                                               .font(11.5)
                                               .color(ink2)
                                               .lineSpacing(2)
                                               .padding(Edge::Top, 8)),
                      Hairline(rmLine, 1).padding(Edge::Top, 9), bottom.padding(Edge::Top, 8)});
}

View LeaseCard(const AgentStatus::Rental& r, Action openRenew) {
    // The remaining time is counted down to the end, so it changes on the
    // end's own second of every minute.
    const async::WallTime anchor = countdownAnchor(r.endsAt.value_or(async::WallTime{}));
    // The rental and the action are captured by value, so the closure does not depend on the
    // caller's objects.
    return Periodic(
        60, [r, openRenew = std::move(openRenew)](async::WallTime now) { return leaseCardAt(r, now, openRenew); },
        anchor);
}

}  // namespace velbrin::tenant
