/*
 * Builds the tool windows' blocks. StBlock draws a tinted status box, CheckList and DtCard turn
 * their item lists into rows, BkBar draws a clamped progress bar and Confirm a two-button
 * question. Each reads only its own fields and returns a view. The tints are private constants,
 * and each text colour is chosen by kind, mark or dim flag.
 */
#include <algorithm>

#include "ui/kit.h"
#include "ui/window_widgets.h"
#include "view/accessible.h"
#include "view/text.h"

namespace velbrin::ui {

using view::Alignment;
using view::Frame;
using view::HAlign;
using view::HStack;
using view::Text;
using view::VAlign;
using view::VStack;
using view::Weight;

namespace {

// Translucent tints behind the status blocks, one per kind. kWarnTint also backs Confirm.
constexpr Color kInfoTint = hex(0x3B82F6).opacity(0.07);
constexpr Color kOkTint = hex(0x22C55E).opacity(0.08);
constexpr Color kWarnTint = hex(0xFDEDCF).opacity(0.7);
// Colour of BkBar's filled part.
constexpr Color kBarFill = hex(0xBFDCFF);

// Stretches a view to the width on offer, with its content leading.
View fullWidth(const View& v) {
    return v.frame(Frame{.maxWidth = view::kInfinity, .alignment = Alignment::leading});
}

}  // namespace

View StBlock::view() const {
    // ok and warn each pick their own tint and title colour. Any other kind gets the info tint
    // with an ink title.
    const Color tint = kind == Kind::ok ? kOkTint : kind == Kind::warn ? kWarnTint : kInfoTint;
    const Color titleInk = kind == Kind::ok ? okInk : kind == Kind::warn ? warnInk : ink;
    // The spinner shows only when spin is set. The minimum height of 19.2 holds the header row at
    // least that high, with or without the spinner.
    View header = HStack(VAlign::Center, 6,
                         {view::when(spin, view::Spinner(view::SpinnerSize::Mini).frame(11, 11)),
                          Text(title).font(12, Weight::Medium).color(titleInk)})
                      .frame(Frame{.maxWidth = view::kInfinity, .minHeight = 19.2, .alignment = Alignment::leading});
    // An empty text or extra becomes an empty View. A present extra gets 5 points above it on top
    // of the stack's 3.
    View body = text.empty() ? View() : Text(text).font(12).color(ink2).lineSpacing(4.8);
    return fullWidth(
               VStack(HAlign::Leading, 3, {header, body, extra.empty() ? View() : extra.padding(view::Edge::Top, 5)}))
        .padding({9, 12, 9, 12})
        .background(view::RoundedRectangle(12).fill(tint));
}

namespace {
// A line's mark in words, read with the line instead of the mark.
std::string markWord(CheckList::Mark mark) {
    // warn breaks out of the switch, and so does any value outside the enum; both reach the final
    // return.
    switch (mark) {
        case CheckList::Mark::ok:
            return "已完成";
        case CheckList::Mark::now:
            return "进行中";
        case CheckList::Mark::dim:
            return "未开始";
        case CheckList::Mark::warn:
            break;
    }
    return "需要注意";
}
}  // namespace

View CheckList::view() const {
    std::vector<View> rows;
    for (const auto& [mark, label] : items) {
        View sign;
        Color labelInk = rmText;
        // Each mark picks its sign. Only dim also greys the label, and the other marks keep
        // rmText.
        switch (mark) {
            case Mark::ok:
                sign = Text("✓").color(okInk);
                break;
            case Mark::now:
                sign = view::Spinner(view::SpinnerSize::Mini).frame(11, 11);
                break;
            case Mark::dim:
                sign = Text("·").color(ink3);
                labelInk = ink3;
                break;
            case Mark::warn:
                sign = Text("!").font(12, Weight::Medium).color(warnInk);
                break;
        }
        // The sign sits in an 11-wide column, so labels line up whatever the sign, and it is
        // hidden from screen readers. The label carries markWord as its description instead, so
        // each row is read together with its state.
        rows.push_back(HStack(
            VAlign::FirstTextBaseline, 7,
            {sign.frame(Frame{.width = 11}).modifier(view::Accessible{.hidden = true}),
             Text(label).color(labelInk).lineSpacing(2).modifier(view::Accessible{.description = markWord(mark)})}));
    }
    // The 12-point font reaches every row's text that sets no size of its own.
    return VStack(HAlign::Leading, 6, std::move(rows)).font(12);
}

View DtCard::view() const {
    std::vector<View> parts;
    // The top row appears when title or state is set. A missing side becomes an empty view, and
    // the spacer pushes the state to the trailing edge. state pairs the text with its colour.
    if (title || state) {
        parts.push_back(
            HStack(VAlign::FirstTextBaseline, 8,
                   {title ? View(Text(*title).font(12, Weight::Medium).color(ink2)) : View(), view::Spacer(),
                    state ? View(Text(state->first).font(12, Weight::Medium).color(state->second)) : View()}));
    }
    std::vector<View> lines;
    // Each key takes a fixed keyWidth column in ink3, so the values line up. A dim row greys its
    // value, and every row is at least 17.4 high.
    for (const auto& row : rows) {
        lines.push_back(
            HStack(VAlign::FirstTextBaseline, 0,
                   {Text(row.key).color(ink3).frame(Frame{.width = keyWidth, .alignment = Alignment::leading}),
                    fullWidth(Text(row.value).color(row.dim ? ink3 : rmText).lineSpacing(2))})
                .frame(Frame{.minHeight = 17.4, .alignment = Alignment::leading}));
    }
    // Empty rows or an empty extra add no part, so the 9 points of spacing fall only between parts
    // that are present.
    if (!lines.empty()) parts.push_back(VStack(HAlign::Leading, 6, std::move(lines)).font(12));
    if (!extra.empty()) parts.push_back(extra);
    // The padding sits inside a white card of radius 14.
    return card(fullWidth(VStack(HAlign::Leading, 9, std::move(parts))).padding({11, 13, 12, 13}), white, 14);
}

View BkBar(double frac) {
    // f stays within 0..1: a frac of 0.5 on a 300-wide bar fills 150 points.
    const double f = std::clamp(frac, 0.0, 1.0);
    const view::Shape filled = view::Shape::custom([f](const view::Rect& r) {
        view::Path p;
        // A plain rectangle is enough here, because the capsule clip below rounds its ends.
        p.addRect({r.x, r.y, r.width * f, r.height});
        return p;
    });
    // The filled part is layered over a white bordered capsule only when f > 0. Clipping the whole
    // stack to a capsule trims the rectangle's corners.
    return view::ZStack(Alignment::leading,
                        {BorderedFill(view::Capsule(), white), view::when(f > 0, filled.fill(kBarFill))})
        .clipShape(view::Capsule())
        .frame(Frame{.maxWidth = view::kInfinity, .height = 7})
        .modifier(view::Accessible{.role = view::AccessibleRole::ProgressBar, .value = f});
}

// The first button is the bordered one, with its fixed label and onNo. The filled button carries
// yes and onYes. Both sit on the warn tint.
View Confirm(std::string title, std::string text, std::string yes, view::Action onNo, view::Action onYes) {
    return fullWidth(VStack(HAlign::Leading, 6,
                            {Text(std::move(title)).font(12, Weight::Medium).color(ink),
                             Text(std::move(text)).font(12).color(ink2).lineSpacing(2.5),
                             HStack(VAlign::Center, 8,
                                    {SmallButton("再想想", std::move(onNo), true),
                                     SmallButton(std::move(yes), std::move(onYes), false)})
                                 .padding(view::Edge::Top, 2)}))
        .padding({10, 12, 10, 12})
        .background(view::RoundedRectangle(12).fill(kWarnTint));
}

}  // namespace velbrin::ui
