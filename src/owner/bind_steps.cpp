/*
 * Draws the three-step progress row: each step is a circular marker plus a name, and stretchable
 * connectors join the steps. Steps before `now` show a tick, the current step a filled circle, and
 * later steps an outline. Markers are hidden from accessibility, and each name instead carries its
 * state as a description.
 */
#include <string>

#include "owner/bind_page.h"
#include "ui/palette.h"
#include "view/accessible.h"
#include "view/text.h"

namespace velbrin::owner {

using namespace view;
using namespace ui;

namespace {

View marker(int step, int now) {
    const std::string number = std::to_string(step);
    // With `now` = 3, steps 1 and 2 get ticks and step 3 is filled; `now` = 0 outlines all three,
    // and 4 ticks all three.
    if (step < now) {
        return ZStack({Circle().fill(okInk), Text("✓").font(10.5, Weight::Medium).color(white)}).frame(18, 18);
    }
    if (step == now) {
        return ZStack({Circle().fill(ink), Text(number).font(10.5, Weight::Medium).color(white)}).frame(18, 18);
    }
    return ZStack({Circle().strokeBorder(ink3, 1.5), Text(number).font(10.5, Weight::Medium).color(ink3)})
        .frame(18, 18);
}

View name(const std::string& text, int step, int now) {
    Text t = Text(text).font(12, step == now ? Weight::Medium : Weight::Regular);
    t = t.color(step < now ? ink2 : step == now ? ink : ink3);
    // Names keep their full width, and only the connectors shrink or grow, down to 8 points.
    return t.fixedSize();
}

View connector() {
    return Fill(ink.opacity(0.14))
        .frame({.minWidth = 8, .maxWidth = kInfinity, .height = 1})
        .padding(Edge::Horizontal, 8);
}

}  // namespace

std::vector<std::string> defaultBindStepNames() {
    return {"手机扫码", "用 Apple 登录", "确认绑定"};
}

View BindSteps(int now, const std::vector<std::string>& names) {
    std::vector<View> row;
    // Always three steps: extra names are ignored and missing ones show as empty text.
    for (int i = 1; i <= 3; ++i) {
        if (i > 1) row.push_back(connector());
        const std::string n = i <= static_cast<int>(names.size()) ? names[i - 1] : std::string();
        row.push_back(HStack(VAlign::Center, 7,
                             {marker(i, now).modifier(Accessible{.hidden = true}),
                              name(n, i, now).modifier(Accessible{.description = i < now    ? "已完成"
                                                                                 : i == now ? "进行中"
                                                                                            : "未开始"})}));
    }
    return HStack(VAlign::Center, 0, std::move(row)).frame({.height = 18});
}

}  // namespace velbrin::owner
