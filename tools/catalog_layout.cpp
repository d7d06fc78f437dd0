// Specimens of layout: stacks with spacers, frames, baseline-aligned rows.

#include "catalog.h"
#include "ui/button_styles.h"
#include "ui/kit.h"
#include "view/controls.h"
#include "view/text.h"

namespace velbrin::catalog {

namespace {

using namespace velbrin::view;
using namespace velbrin::ui;

// A filled rounded block of exactly w × h; the layout specimens use it as content of a known size.
View block(Color c, double w, double h) {
    return RoundedRectangle(4).fill(c).frame(w, h);
}

// Draws a half-opacity outline behind the content, so the space a stack or frame actually takes up
// is visible around its children.
View lane(const View& content) {
    return content.background(RoundedRectangle(6).strokeBorder(idMonthLine.opacity(0.5), 1));
}

}  // namespace

namespace {

// Builds the "layout" specimens. The colours a, b and c distinguish the blocks within each row.
std::vector<Specimen> layoutSpecimens() {
    std::vector<Specimen> out;
    const Color a = idMonthLine, b = idTrialLine, c = okInk.opacity(0.6);

    out.push_back(
        {"layout-stacks", 300,
         VStack(HAlign::Leading, 12,
                {labelled("HStack: block, Spacer, block",
                          lane(HStack(VAlign::Center, 8, {block(a, 40, 20), Spacer(), block(b, 60, 20)}))),
                 labelled("HStack: Spacer on both sides centres",
                          lane(HStack(VAlign::Center, 8, {Spacer(), block(a, 40, 20), Spacer()}))),
                 labelled("HStack: two spacers share what is left",
                          lane(HStack(VAlign::Center, 0,
                                      {block(a, 30, 20), Spacer(), block(b, 30, 20), Spacer(), block(c, 30, 20)}))),
                 labelled("HStack alignment top / center / bottom",
                          HStack(VAlign::Center, 12,
                                 {lane(HStack(VAlign::Top, 4, {block(a, 20, 40), block(b, 20, 20)})),
                                  lane(HStack(VAlign::Center, 4, {block(a, 20, 40), block(b, 20, 20)})),
                                  lane(HStack(VAlign::Bottom, 4, {block(a, 20, 40), block(b, 20, 20)}))})),
                 labelled("VStack alignment leading / center / trailing",
                          HStack(VAlign::Top, 12,
                                 {lane(VStack(HAlign::Leading, 4, {block(a, 60, 14), block(b, 30, 14)})),
                                  lane(VStack(HAlign::Center, 4, {block(a, 60, 14), block(b, 30, 14)})),
                                  lane(VStack(HAlign::Trailing, 4, {block(a, 60, 14), block(b, 30, 14)}))})),
                 labelled("equal-width pills share a row",
                          HStack(VAlign::Center, 6,
                                 {Capsule().fill(a).frame({.maxWidth = kInfinity, .height = 24}),
                                  Capsule().fill(b).frame({.maxWidth = kInfinity, .height = 24}),
                                  Capsule().fill(c).frame({.maxWidth = kInfinity, .height = 24})}))})});

    out.push_back(
        {"layout-frames", 300,
         VStack(
             HAlign::Leading, 12,
             {labelled("fixed 120 × 30, content centred", lane(Text("居中").font(12).frame(120, 30))),
              labelled("maxWidth ∞, leading",
                       lane(Text("靠左").font(12).frame({.maxWidth = kInfinity, .alignment = Alignment::leading}))),
              labelled("maxWidth ∞, trailing",
                       lane(Text("靠右").font(12).frame({.maxWidth = kInfinity, .alignment = Alignment::trailing}))),
              labelled("minHeight 21 around 15-point text; minHeight 40 top-aligned",
                       HStack(VAlign::Top, 12,
                              {lane(Text("成为机主").font(15, Weight::Medium).frame({.minHeight = 21})),
                               lane(Text("顶部").font(12).frame({.minHeight = 40, .alignment = Alignment::top}))})),
              labelled(
                  "fixedSize keeps a name unwrapped in a narrow row",
                  lane(HStack(VAlign::Center, 7,
                              {Text("手机扫码").font(12).fixedSize(), Fill(rmLine).frame({.minWidth = 8, .height = 1}),
                               Text("用 Apple 登录").font(12).fixedSize(),
                               Fill(rmLine).frame({.minWidth = 8, .height = 1}), Text("确认绑定").font(12).fixedSize()})
                           .frame({.width = 220}))),
              labelled("padding per edge: 14 top, 14 leading, 16 bottom, 18 trailing",
                       lane(block(a, 60, 20).padding({.top = 14, .leading = 14, .bottom = 16, .trailing = 18})))})});

    // Aligned on the first text baseline, so the 15-point count and the 11.5-point date sit on one
    // line even though their fonts differ in size; lineLimit(1) keeps the date to a single line.
    const View leaseRow = HStack(VAlign::FirstTextBaseline, 0,
                                 {Text("剩余 23 天").font(15, Weight::Medium), Spacer(6),
                                  Text("12月24日 15:43 到期").font(11.5).color(ink2).lineLimit(1)});
    // Because of FirstTextBaseline, the underlined button aligns with the first line of the notice
    // even when the notice wraps onto more lines.
    const View notice = HStack(VAlign::FirstTextBaseline, 8,
                               {Text("租期已到，15:43 前可以续租或备份资料，之后这台 Mac 会被抹掉")
                                    .font(12.5, Weight::Medium)
                                    .color(warnInk),
                                Button(Text("续租 ↗").font(12.5, Weight::Medium).color(warnInk).underline(), [] {})})
                            .padding({.top = 9, .leading = 12, .bottom = 9, .trailing = 12})
                            .frame({.maxWidth = kInfinity, .alignment = Alignment::leading})
                            .background(RoundedRectangle(10).fill(rmYellow));
    const View bottom = HStack(VAlign::Center, 0,
                               {Text("月卡 · JP¥12,800").font(12).color(ink2).lineLimit(1), Spacer(6),
                                Button(
                                    "续租", [] {},
                                    [](const View& l, ButtonState s) {
                                        return l.font(12, Weight::Medium)
                                            .foreground(white)
                                            .padding(Edge::Horizontal, 12)
                                            .frame({.height = 26})
                                            .background(Capsule().fill(s.pressed ? black : ink));
                                    })});
    out.push_back(
        {"layout-baseline", 300,
         VStack(
             HAlign::Leading, 14,
             {labelled("a lease row aligned on the first baseline", lane(leaseRow)),
              labelled("a notice whose button sits on the first line's baseline", notice),
              labelled(
                  "a card assembled from the kit",
                  card(VStack(
                           HAlign::Leading, 0,
                           {HStack(VAlign::Center, 0, {SectionLabel("租期"), Spacer(), Tag("使用中", rmGreen)}),
                            leaseRow.padding(Edge::Top, 10),
                            Capsule()
                                .fill(ink.opacity(0.08))
                                .frame({.height = 4})
                                .overlay(Capsule().fill(rmText).frame({.width = 180, .height = 4}), Alignment::leading)
                                .padding(Edge::Top, 7),
                            Fill(rmLine).frame({.height = 1}).padding(Edge::Top, 9), bottom.padding(Edge::Top, 8)})
                           .padding({.top = 10, .leading = 12, .bottom = 11, .trailing = 12}),
                       white, 14))})});
    return out;
}

// Constructed at namespace scope during static initialization from the name "layout" and the
// specimen function.
const Part part("layout", layoutSpecimens);

}  // namespace

}  // namespace velbrin::catalog
