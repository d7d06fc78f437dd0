// Specimens of the small pieces the tenant cards and the tool windows share.

#include "catalog.h"
#include "ui/kit.h"
#include "ui/panel_card.h"
#include "ui/small_buttons.h"
#include "view/controls.h"
#include "view/text.h"

namespace velbrin::catalog {

namespace {

using namespace velbrin::view;
using namespace velbrin::ui;

// Shows one button style twice, side by side, normal and pressed, each under its own caption and
// at its natural size.
View states(const std::string& caption, const ButtonStyle& style, const std::string& title) {
    auto cell = [&](const std::string& name, bool pressed) {
        return labelled(name, style(Text(title), {pressed, true}).fixedSize());
    };
    return labelled(caption, HStack(VAlign::Top, 16, {cell("normal", false), cell("pressed", true)}));
}

}  // namespace

namespace {

// Builds every specimen of this part. Each one is a named picture of a set width in points.
std::vector<Specimen> cardSpecimens() {
    std::vector<Specimen> out;
    out.push_back(
        {"panel-card", 344,
         VStack(
             HAlign::Leading, 10,
             {labelled("PanelCard white, CardTop with a Pill",
                       PanelCard(white, {CardTop("租期", Pill("使用中", rmGreen, 11.5)),
                                         Text("剩余 12 天 3 小时").font(15, Weight::Medium).padding(Edge::Top, 10)})),
              labelled("PanelCard rmSky, CardTop without trailing",
                       PanelCard(rmSky, {CardTop("工具"), Text("内容").font(12).padding(Edge::Top, 10)}))})
             .padding(12)});
    out.push_back({"pills", 300,
                   HStack(VAlign::Center, 14,
                          {Pill("正常", rmGreen, 11.5), Pill("2 项要注意", rmYellow, 11.5),
                           Pill("不一致", rmPink, 11.5), Pill("其他", white, 11.5)})
                       .padding(12)});
    out.push_back({"mini-buttons", 300,
                   VStack(HAlign::Leading, 12,
                          {states("MiniButtonStyle()", MiniButtonStyle(), "打开系统设置"),
                           states("MiniButtonStyle(line)", MiniButtonStyle(true), "再验证一次")})
                       .padding(12)});
    out.push_back({"text-links", 300,
                   VStack(HAlign::Leading, 12,
                          {states("TextLinkButtonStyle(idMonthLine)", TextLinkButtonStyle(idMonthLine), "管理 ›"),
                           states("TextLinkButtonStyle(idTrialLine)", TextLinkButtonStyle(idTrialLine), "安装 ›"),
                           labelled("PinkLink", HStack(VAlign::Center, 16,
                                                       {PinkLink("更多 ›", Weight::Medium, 12, idMonthLine, [] {}),
                                                        PinkLink("修改 ↗", Weight::Regular, 12, idTrialLine, [] {})}))})
                       .padding(12)});
    std::vector<View> bars;
    // The fractions run from empty through partial to just over full.
    for (double f : {0.0, 0.12, 0.5, 1.03}) {
        // to_string gives six decimals, so cutting it to four characters labels 0.12 as "0.12" and
        // 0.5 as "0.50".
        bars.push_back(labelled("ThinBar " + std::to_string(f).substr(0, 4), ThinBar(f, rmText, ink.opacity(0.08), 4)));
    }
    // The bars are stacked under their captions in one 300-point picture.
    out.push_back({"thin-bars", 300, VStack(HAlign::Leading, 10, bars).padding(12)});
    return out;
}

// A namespace-scope Part registers this file's specimens under "cards" when the program starts, so
// no other file lists them.
const Part part("cards", cardSpecimens);

}  // namespace

}  // namespace velbrin::catalog
