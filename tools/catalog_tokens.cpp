// Specimens of the typed style sheet: the type scale, the spacing steps, the
// named insets, button looks as values, the hairline and the bordered fill.

#include <string>
#include <vector>

#include "catalog.h"
#include "ui/button_styles.h"
#include "ui/kit.h"
#include "ui/tokens.h"
#include "view/controls.h"
#include "view/text.h"

namespace velbrin::catalog {

namespace {

using namespace velbrin::view;
using namespace velbrin::ui;

// Formats a number with no trailing zeros: std::to_string writes six decimals, the zeros are
// trimmed, and then a bare trailing dot is removed. So 14.5 becomes "14.500000" and then "14.5",
// while 12 becomes "12.000000", then "12.", then "12".
std::string points(double v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s;
}

// Lists every font token with its name and point size. A monospaced token shows "04:59" as its
// sample instead of the Chinese and Latin line.
View typeScale() {
    std::vector<View> rows;
    for (const auto& [name, f] : std::vector<std::pair<std::string, FontSpec>>{{"badge", font::badge},
                                                                               {"small", font::small},
                                                                               {"fine", font::fine},
                                                                               {"fineMedium", font::fineMedium},
                                                                               {"body", font::body},
                                                                               {"bodyMedium", font::bodyMedium},
                                                                               {"notice", font::notice},
                                                                               {"name", font::name},
                                                                               {"title", font::title},
                                                                               {"headline", font::headline},
                                                                               {"page", font::page},
                                                                               {"avatar", font::avatar},
                                                                               {"countdown", font::countdown}}) {
        rows.push_back(
            HStack(VAlign::FirstTextBaseline, space::m,
                   {Text("font::" + name + " " + points(f.size))
                        .font(font::small)
                        .color(ink3)
                        .frame({.width = 130, .alignment = Alignment::leading}),
                    Text(f.design == Design::Monospaced ? "04:59" : "租期 剩余 23 天 Aa").font(f).color(ink)}));
    }
    return labelled("type scale (ui/tokens.h)", VStack(HAlign::Leading, space::row, rows));
}

// Shows each spacing step as a bar whose width is the step's value and whose height is 8, so the
// steps can be compared by length.
View spacingSteps() {
    std::vector<View> rows;
    for (const auto& [name, v] : std::vector<std::pair<std::string, double>>{{"hairline", space::hairline},
                                                                             {"xxs", space::xxs},
                                                                             {"xs", space::xs},
                                                                             {"s", space::s},
                                                                             {"row", space::row},
                                                                             {"mark", space::mark},
                                                                             {"m", space::m},
                                                                             {"rule", space::rule},
                                                                             {"l", space::l},
                                                                             {"xl", space::xl},
                                                                             {"panel", space::panel},
                                                                             {"section", space::section}}) {
        rows.push_back(HStack(VAlign::Center, space::m,
                              {Text("space::" + name + " " + points(v))
                                   .font(font::small)
                                   .color(ink3)
                                   .frame({.width = 130, .alignment = Alignment::leading}),
                               Fill(idMonthLine).frame(v, 8)}));
    }
    return labelled("spacing steps", VStack(HAlign::Leading, space::s, rows));
}

// Pads a body-text label by the inset and draws a bordered sky fill behind it, so the padding
// shows as the tinted area around the text.
View insetSample(const std::string& name, Insets in) {
    return labelled(
        "inset::" + name,
        Text("内容").font(font::body).color(ink).padding(in).background(BorderedFill(Rectangle(), rmSky, idMonthLine)));
}

}  // namespace

namespace {

// Builds the "tokens" specimens from the token tables in ui/tokens.h.
std::vector<Specimen> tokenSpecimens() {
    std::vector<Specimen> out;
    out.push_back({"tokens-type", 340, typeScale()});
    out.push_back({"tokens-space", 300, spacingSteps()});
    out.push_back({"tokens-insets", 300,
                   VStack(HAlign::Leading, space::l,
                          {insetSample("panelCard", inset::panelCard), insetSample("notice", inset::notice),
                           insetSample("alert", inset::alert), insetSample("detailCard", inset::detailCard),
                           insetSample("chip", inset::chip)})});

    // One look, varied by its fields: the three kit looks and two variants.
    FilledButton quiet = lineButton();
    // A variant of lineButton with height 26, its optional radius cleared, fullWidth off and
    // miniLabel insets; the row caption describes the result as a capsule.
    quiet.height = 26;
    quiet.radius.reset();
    quiet.fullWidth = false;
    quiet.insets = inset::miniLabel;
    // A variant of primaryButton, 34 high and set in font::name.
    FilledButton tall = primaryButton();
    tall.height = 34;
    tall.font = font::name;
    // Like threeLooks in the controls catalog, but the normal, pressed and disabled cells sit in
    // one uncaptioned row; fixed wraps each cell in fixedSize.
    auto row = [](const std::string& name, const ButtonStyle& style, const View& label, bool fixed) {
        auto cell = [&](bool pressed, bool enabled) {
            View v = style(label, {pressed, enabled}).disabled(!enabled);
            return fixed ? v.fixedSize() : v;
        };
        return labelled(name,
                        HStack(VAlign::Center, space::m, {cell(false, true), cell(true, true), cell(false, false)}));
    };
    out.push_back(
        {"buttons-values", 420,
         VStack(HAlign::Leading, space::l,
                {row("primaryButton(): normal, pressed, disabled", primaryButton(), NextLabel("同意并继续"), false),
                 row("lineButton()", lineButton(), Text("取消"), false),
                 row("goButton()", goButton(), Text("去开通 ↗"), true),
                 row("lineButton() as a 26-point capsule", quiet, Text("再验证一次"), true),
                 row("primaryButton() 34 high, font::name", tall, Text("通过 Apple 登录"), false)})});

    // The last fill passes std::nullopt as its third argument, where insetSample passes
    // idMonthLine, so it shows an ink capsule drawn without that colour argument.
    out.push_back(
        {"hairline-bordered-fill", 300,
         VStack(
             HAlign::Leading, space::l,
             {labelled("Hairline(): 1 point of rmLine, full width",
                       VStack(HAlign::Leading, space::rule,
                              {Text("上面的内容").font(font::body), Hairline(), Text("下面的内容").font(font::body)})),
              labelled("BorderedFill on a capsule, a rounded rectangle and a rectangle",
                       HStack(VAlign::Center, space::m,
                              {BorderedFill(Capsule(), white).frame(80, 30),
                               BorderedFill(RoundedRectangle(radius::panelCard), white).frame(80, 30),
                               BorderedFill(Rectangle(), rmButter).frame(80, 30),
                               BorderedFill(Capsule(), ink, std::nullopt).frame(80, 30)}))})});
    return out;
}

// Constructed at namespace scope during static initialization from the name "tokens" and the
// specimen function.
const Part part("tokens", tokenSpecimens);

}  // namespace

}  // namespace velbrin::catalog
