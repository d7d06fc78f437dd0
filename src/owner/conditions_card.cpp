/*
 * Renders the managed-hosting conditions step: a progress count, one row per managed item, a
 * payout row, a note, and next/back buttons. Everything is read from `AppState`; the next button
 * moves to the confirm step only when `managed().ready()` is true and payout is "active". Row
 * buttons either open the system page for the `findmy` item or spawn a detached `refresh` that
 * holds the state by reference.
 */
#include <cstdio>

#include "async/spawn.h"
#include "owner/add_host_page.h"
#include "ui/button_styles.h"
#include "ui/kit.h"
#include "view/accessible.h"
#include "view/controls.h"
#include "view/text.h"

namespace velbrin::owner {

using namespace view;
using namespace ui;

namespace {

// An item with no entry counts as unmet.
bool isMet(const ManagedResult& managed, ManagedItem item) {
    auto it = managed.ok.find(item);
    return it != managed.ok.end() && it->second;
}

}  // namespace

std::string conditionProgress(const ManagedResult& managed, const std::optional<std::string>& payout) {
    // The total starts at 1 for the payout and adds only required items. For example, 3 required
    // items with 2 met and an active payout give "3/4".
    long long total = 1, done = payout == "active" ? 1 : 0;
    for (ManagedItem item : kAllManagedItems) {
        if (!required(item)) continue;
        ++total;
        if (isMet(managed, item)) ++done;
    }
    // Two `long long` values need at most 20 characters each, plus the slash and terminator: 42
    // bytes.
    char text[48];
    std::snprintf(text, sizeof text, "%lld/%lld", done, total);
    return text;
}

View StatusMark(bool ok, bool attention) {
    // A met item is green with a tick. Unmet optional items (`attention` is passed as `!needed`)
    // are butter-coloured with "!", and unmet required items are a plain white circle.
    const Color fill = ok ? rmGreen : attention ? rmButter : white;
    View inside = ok          ? CheckMark().stroke(ink, {1.8, LineCap::Round, LineJoin::Round}).frame(10, 10)
                  : attention ? View(Text("!").font(11, Weight::Medium))
                              : View();
    // Read out as the row's description instead.
    return ZStack({Circle().fill(fill), Circle().strokeBorder(rmLine, 1), inside})
        .frame(20, 20)
        .modifier(Accessible{.hidden = true});
}

View ConditionRow(AppState& s, const Env& env, ManagedItem item) {
    const ManagedResult& managed = s.managed();
    const bool ok = isMet(managed, item);
    const bool needed = required(item);
    std::string name = title(item);
    // The suffix is added only to optional items that are still unmet.
    if (!needed && !ok) name += "（建议）";
    std::vector<View> texts{Text(name)
                                .font(12)
                                .color(ok ? ink : ink3)
                                .frame({.minHeight = 18, .alignment = Alignment::leading})
                                .modifier(Accessible{.description = ok ? "已满足" : "未满足"})};
    // A note is shown only while the item is unmet.
    if (auto note = managed.note.find(item); !ok && note != managed.note.end()) {
        texts.push_back(Text(note->second).font(11.5).color(ink2).lineSpacing(2.3).padding(Edge::Top, 1));
    }
    View actionButton;
    if (const auto label = action(item); !ok && label) {
        // Only the ethernet button shows a busy label while a check runs; it stays enabled.
        const bool busy = item == ManagedItem::ethernet && s.checking();
        Action act = item == ManagedItem::findmy ? Action([&env, item] { ManagedChecks::open(env, item); })
                                                 : Action([&s] { async::spawn(s.refresh()); });
        actionButton = Button(Text(busy ? "检测中…" : *label), std::move(act), GoButtonStyle());
    }
    return HStack(VAlign::Top, 8,
                  {StatusMark(ok, !needed), VStack(HAlign::Leading, 0, std::move(texts)), Spacer(), actionButton});
}

View ManagedConditionsCard(AppState& s, const Env& env) {
    const bool ready = s.managed().ready();
    const bool payoutActive = s.payout() == "active";
    View header = HStack(
        VAlign::Center, 0,
        {SectionLabel("托管条件"), Spacer(), Text(conditionProgress(s.managed(), s.payout())).font(12).color(ink2)});
    std::vector<View> rows;
    for (ManagedItem item : kAllManagedItems) rows.push_back(ConditionRow(s, env, item));
    rows.push_back(PayoutRow{s.payout()}.body(env));

    View note;
    // When the conditions are unmet, that message comes first. Once they are met but payout is not
    // active, the payout hint is shown. With both satisfied, no note is shown.
    if (!ready) {
        note = Text("满足以上条件后才能加入托管。");
    } else if (!payoutActive) {
        note = Text(PayoutRow::hint(s.payout()));
    }
    View next = Button(
                    NextLabel("下一步：加入托管"), [&s] { s.setSetupStep(SetupStep::confirm); }, PrimaryButtonStyle())
                    .disabled(!(ready && payoutActive));
    View back = Button(
        "返回", [&s] { s.setSetupStep(SetupStep::type); }, LineButtonStyle());
    View content = VStack(
        HAlign::Leading, 0,
        {header, VStack(HAlign::Leading, 7, std::move(rows)).padding(Edge::Top, 7), next.padding(Edge::Top, 10),
         note.empty() ? View() : note.font(12).foreground(ink2).padding(Edge::Top, 6), back.padding(Edge::Top, 10)});
    return card(content.padding({13, 12, 13, 14}).frame({.maxWidth = kInfinity, .alignment = Alignment::leading}));
}

}  // namespace velbrin::owner
