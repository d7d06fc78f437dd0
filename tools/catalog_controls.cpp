// Specimens of the kit's controls, fills and pictures.

#include <random>

#include "catalog.h"
#include "ui/asset.h"
#include "ui/button_styles.h"
#include "ui/kit.h"
#include "view/controls.h"
#include "view/image.h"
#include "view/text.h"

namespace velbrin::catalog {

namespace {

using namespace velbrin::view;
using namespace velbrin::ui;

// A style drawn in one state, as the engine would draw it for that state.
View looks(const ButtonStyle& style, const View& label, bool pressed, bool enabled) {
    // The style receives pressed and enabled as its ButtonState, and disabled(!enabled) is then
    // applied to its result, so a disabled specimen gets both the style's own disabled drawing and
    // the view-level disabled modifier.
    return style(label, {pressed, enabled}).disabled(!enabled);
}

// Builds a captioned column of three cells in a fixed order: normal (not pressed, enabled),
// pressed (pressed, enabled) and disabled (not pressed, not enabled); when fullWidth is false each
// cell is wrapped in fixedSize so it keeps its ideal size rather than taking the column's width.
View threeLooks(const std::string& caption, const ButtonStyle& style, const View& label, bool fullWidth) {
    // Captures style, label and fullWidth by reference; this is sound because the lambda is only
    // called before threeLooks returns.
    auto cell = [&](const std::string& name, bool pressed, bool enabled) {
        View v = looks(style, label, pressed, enabled);
        if (!fullWidth) v = v.fixedSize();
        return labelled(name, v);
    };
    return labelled(caption,
                    VStack(HAlign::Leading, 10,
                           {cell("normal", false, true), cell("pressed", true, true), cell("disabled", false, false)}));
}

// A 64 × 36 rounded tile in the given paint with the name in 10.5-point ink2 beneath it; the
// 1-point rmLine border is drawn over the fill so pale paints such as white still show an edge
// against the page.
View swatch(const std::string& name, Paint paint) {
    return VStack(HAlign::Leading, 4,
                  {RoundedRectangle(8).fill(paint).overlay(RoundedRectangle(8).strokeBorder(rmLine, 1)).frame(64, 36),
                   Text(name).font(10.5).color(ink2)});
}

// Makes a square bitmap of modules × modules cells, each pixelsPerModule pixels on a side, filled
// at random and then stamped with three 7 × 7 finder squares in the top-left, top-right and
// bottom-left corners; for example 29 modules at 12 pixels gives a 348 × 348 bitmap. modules must
// be at least 7, since the finders are placed at modules − 7.
sys::Bitmap fakeQr(int modules, int pixelsPerModule) {
    // A fixed seed makes every run draw the same pattern, so the specimen image does not change
    // between renders.
    std::mt19937 rng(7);
    sys::Bitmap b;
    b.width = b.height = modules * pixelsPerModule;
    // Every pixel starts opaque white; the width × height product is taken in std::size_t rather
    // than int.
    b.pixels.assign(static_cast<std::size_t>(b.width) * b.height, 0xFFFFFFFFu);
    // Paints one cell as a pixelsPerModule square whose top-left pixel is (mx × pixelsPerModule,
    // my × pixelsPerModule); with 12-pixel cells and width 348, cell (2, 1) starts at row 12,
    // column 24, which is index 12 × 348 + 24.
    auto set = [&](int mx, int my, bool dark) {
        for (int y = 0; y < pixelsPerModule; ++y)
            for (int x = 0; x < pixelsPerModule; ++x)
                b.pixels[static_cast<std::size_t>(my * pixelsPerModule + y) * b.width + mx * pixelsPerModule + x] =
                    dark ? 0xFF000000u : 0xFFFFFFFFu;
    };
    // Each cell is dark when the generator's output is even, so roughly half the cells come out
    // dark.
    for (int y = 0; y < modules; ++y)
        for (int x = 0; x < modules; ++x) set(x, y, rng() % 2 == 0);
    // Stamps a finder square whose top-left cell is (ox, oy): a dark one-cell outer ring, a light
    // ring inside it and a dark 3 × 3 core, overwriting whatever random cells lay underneath.
    auto finder = [&](int ox, int oy) {
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 7; ++x) {
                const bool ring = x == 0 || y == 0 || x == 6 || y == 6;
                const bool core = x >= 2 && x <= 4 && y >= 2 && y <= 4;
                set(ox + x, oy + y, ring || core);
            }
    };
    finder(0, 0);
    // The top-right finder starts at column modules − 7, so with 29 modules it covers columns 22
    // to 28 and ends on the last column.
    finder(modules - 7, 0);
    finder(0, modules - 7);
    return b;
}

}  // namespace

namespace {

// Builds the "controls" specimens in the order they are pushed; each entry is an identifier, a
// number and the view to draw. Every button and control here has an empty action or callback,
// because the catalog only draws them.
std::vector<Specimen> controlSpecimens() {
    std::vector<Specimen> out;

    out.push_back({"buttons-primary", 300,
                   threeLooks("PrimaryButtonStyle", PrimaryButtonStyle(), NextLabel("同意并继续"), true)});
    out.push_back({"buttons-line", 300, threeLooks("LineButtonStyle", LineButtonStyle(), Text("取消"), true)});
    // GoButtonStyle is passed fullWidth false, so each of its three cells is fixedSize and sized
    // to its label, unlike the primary and line rows.
    out.push_back({"buttons-go", 300, threeLooks("GoButtonStyle", GoButtonStyle(), Text("去开通 ↗"), false)});
    // Pairs a primary and a line Button inside a card with uneven padding, so the two styles can
    // be compared side by side at their real sizes.
    out.push_back({"buttons-pair", 300,
                   labelled("primary and line in a card, as on the add-host pages",
                            card(VStack(HAlign::Leading, 10,
                                        {SectionLabel("选择主机类型"),
                                         Button(
                                             NextLabel("下一步：检查这台 Mac"), [] {}, PrimaryButtonStyle()),
                                         Button(
                                             "返回", [] {}, LineButtonStyle())})
                                     .padding({.top = 13, .leading = 12, .bottom = 13, .trailing = 14})))});

    // One row per fill. The Tag is given the fill, and a capsule of the same fill is placed behind
    // it, which puts the tag's text colour against that fill; the trailing Spacer keeps each row
    // packed to the leading edge.
    std::vector<View> tags;
    for (const auto& [name, fill] : std::vector<std::pair<std::string, Color>>{{"rmGreen", rmGreen},
                                                                               {"rmYellow", rmYellow},
                                                                               {"rmPeach", rmPeach},
                                                                               {"rmPink", rmPink},
                                                                               {"rmButter", rmButter},
                                                                               {"rmSky", rmSky},
                                                                               {"white", white}}) {
        tags.push_back(HStack(VAlign::Center, 10,
                              {Tag("使用中 ✓ 已验证", fill).padding(inset::chip).background(Capsule().fill(fill)),
                               Text(name).font(11).color(ink3), Spacer()}));
    }
    out.push_back(
        {"tags", 300, labelled("Tag on each fill (text is statusInk(fill))", VStack(HAlign::Leading, 8, tags))});

    std::vector<View> cards;
    // Produces one captioned row for each radius, 16, 14 and 12. The caption casts the radius to
    // int, which is exact for these whole values.
    for (double radius : {16.0, 14.0, 12.0}) {
        std::vector<View> row;
        for (const auto& [name, fill] : std::vector<std::pair<std::string, Color>>{
                 {"white", white}, {"rmSky", rmSky}, {"rmPeach", rmPeach}, {"rmButter", rmButter}}) {
            // The text frame has maxWidth infinity and minHeight 54, so the four cards in a row
            // grow to share its width and are at least 54 high.
            row.push_back(
                card(Text(name).font(11.5).color(ink2).frame({.maxWidth = kInfinity, .minHeight = 54}), fill, radius));
        }
        cards.push_back(
            labelled("radius " + std::to_string(static_cast<int>(radius)), HStack(VAlign::Center, 10, row)));
    }
    out.push_back({"cards", 360, VStack(HAlign::Leading, 14, cards)});

    std::vector<View> grads;
    for (const auto& [name, g] : std::vector<std::pair<std::string, LinearGradient>>{
             {"idWeek", idWeek}, {"idMonth", idMonth}, {"idTrial", idTrial}}) {
        // The same monogram is drawn on a 64 × 64 circle for each gradient, so only the fill
        // differs between the three.
        grads.push_back(
            VStack(HAlign::Center, 6,
                   {ZStack({Circle().fill(g), Text("租").font(17, Weight::Medium).color(ink)}).frame(64, 64),
                    Text(name).font(11).color(ink2)}));
    }
    out.push_back({"gradients", 260, labelled("the three gradients on a circle", HStack(VAlign::Top, 24, grads))});

    // Lays the 17 swatches out in rows of four: row is flushed into palette each time it reaches
    // four, which yields four full rows, and the check after the loop flushes the last row of one.
    std::vector<View> palette;
    std::vector<View> row;
    for (const auto& [name, c] : std::vector<std::pair<std::string, Color>>{{"rmBg", rmBg},
                                                                            {"ink", ink},
                                                                            {"ink2", ink2},
                                                                            {"ink3", ink3},
                                                                            {"rmText", rmText},
                                                                            {"rmLine", rmLine},
                                                                            {"rmGreen", rmGreen},
                                                                            {"rmYellow", rmYellow},
                                                                            {"rmPink", rmPink},
                                                                            {"rmButter", rmButter},
                                                                            {"rmSky", rmSky},
                                                                            {"okInk", okInk},
                                                                            {"warnInk", warnInk},
                                                                            {"badInk", badInk},
                                                                            {"warnDot", warnDot},
                                                                            {"idTrialLine", idTrialLine},
                                                                            {"idMonthLine", idMonthLine}}) {
        row.push_back(swatch(name, c));
        if (row.size() == 4) {
            palette.push_back(HStack(VAlign::Top, 12, row));
            row.clear();
        }
    }
    // Without this, the swatches left over after the last full row of four would be dropped.
    if (!row.empty()) palette.push_back(HStack(VAlign::Top, 12, row));
    out.push_back({"palette", 320, VStack(HAlign::Leading, 10, palette)});

    // ok takes precedence over attention: ok gives a green circle with a checkmark, attention
    // alone gives a butter circle with "!", and neither gives an empty white circle. Each has a
    // 1-point rmLine border and is 20 × 20.
    auto statusMark = [](bool ok, bool attention) {
        View inner = ok ? CheckMark().stroke(ink, {1.8, LineCap::Round, LineJoin::Round}).frame(10, 10)
                        : (attention ? View(Text("!").font(11, Weight::Medium).color(ink)) : View());
        return ZStack({Circle().fill(ok ? rmGreen : (attention ? rmButter : white)), Circle().strokeBorder(rmLine, 1),
                       inner})
            .frame(20, 20);
    };
    // The first panel frames the checkmark in an 80 × 80 bordered square, so its three corner
    // points can be checked against the path given in the caption.
    out.push_back(
        {"checkmark", 300,
         VStack(
             HAlign::Leading, 14,
             {labelled(
                  "CheckMark fitted to a square: (0.20w, midY) → (0.42w, maxY − 0.22h) → (maxX − 0.16w, minY + 0.24h)",
                  ZStack(Alignment::topLeading, {Rectangle().strokeBorder(rmLine, 1),
                                                 CheckMark().stroke(ink, {1, LineCap::Round, LineJoin::Round})})
                      .frame(80, 80)),
              labelled("status marks: ok, attention, empty",
                       HStack(VAlign::Center, 10,
                              {statusMark(true, false), statusMark(false, true), statusMark(false, false)})),
              labelled(
                  "phone drawing with an 18-point CheckMark, 3 wide, round",
                  ZStack({RoundedRectangle(9).fill(white), RoundedRectangle(9).strokeBorder(rmLine, 1),
                          Capsule().fill(ink).frame(14, 4).offset(0, -26),
                          CheckMark().stroke(ink, {3, LineCap::Round, LineJoin::Round}).frame(18, 18).offset(0, 4)})
                      .frame(46, 74))})});

    // Built once and used twice: at the centre of the QR box and in the row of symbol sizes.
    View symbolTile = ZStack({RoundedRectangle(10).fill(white), RoundedRectangle(10).strokeBorder(rmLine, 1),
                              Image(Asset::symbol()).frame(22, 22)})
                          .frame(34, 34);
    // The 348-pixel fakeQr bitmap is drawn with 8 points of padding inside the 156 × 156 box. The
    // symbol tile is the last child of the ZStack, so it is drawn over the pattern.
    View qr = ZStack({RoundedRectangle(16).fill(white), RoundedRectangle(16).strokeBorder(rmLine, 1),
                      BitmapImage(fakeQr(29, 12)).padding(8), symbolTile})
                  .frame(156, 156)
                  .shadow(black.opacity(0.08), 12, 0, 6);
    // The two 18-point symbols are tinted black on a light grey and white on a dark grey, as the
    // caption's light and dark menu bars. The missing asset is placed between bracket texts so
    // that an empty result shows as nothing between them.
    out.push_back(
        {"assets", 340,
         VStack(
             HAlign::Leading, 14,
             {labelled("lockup, fitted to 104 × 29", Image(Asset::lockup()).frame(104, 29)),
              labelled("mac-mini, fitted to 74 × 56", Image(Asset::macMini()).frame(74, 56)),
              labelled(
                  "symbol at 18 (menu bar, light and dark), 22 on its tile, 28 tinted ink",
                  HStack(
                      VAlign::Center, 14,
                      {Image(Asset::symbol(), {.tint = black}).frame(18, 18).padding(5).background(Fill(hex(0xE8E8E8))),
                       Image(Asset::symbol(), {.tint = white}).frame(18, 18).padding(5).background(Fill(hex(0x2B2B2E))),
                       symbolTile, Image(Asset::symbol(), {.tint = ink}).frame(28, 28)})),
              labelled("QR box: a bitmap without interpolation, 8 inset, shadow, symbol tile", qr),
              labelled(
                  "a missing asset draws nothing",
                  HStack({Text("[").color(ink3), Image(Asset::image("no-such-picture")), Text("]").color(ink3)}))})});

    std::vector<View> symbols;
    // Each name is shown at 11 and 17 points in medium weight and at 13 points with Symbol's
    // default weight, followed by the name itself.
    for (const char* name : {"desktopcomputer", "book", "arrow.up.right", "questionmark.circle", "apple.logo"}) {
        symbols.push_back(HStack(VAlign::Center, 8,
                                 {Symbol(name, 11, Weight::Medium), Symbol(name, 13), Symbol(name, 17, Weight::Medium),
                                  Text(name).font(11).color(ink2)}));
    }
    // maxWidth infinity lets the three pills in a row share its width, with a fixed height of 30
    // on a bordered white capsule; the foreground colour is set on the whole stack, so it covers
    // both the icon and the text.
    auto pill = [](const char* icon, const char* text) {
        return HStack(VAlign::Center, 5, {Symbol(icon, 11, Weight::Medium), Text(text).font(12, Weight::Medium)})
            .frame({.maxWidth = kInfinity})
            .frame({.height = 30})
            .background(BorderedFill(Capsule(), white))
            .foreground(rmText);
    };
    out.push_back(
        {"symbols", 320,
         VStack(HAlign::Leading, 10,
                {labelled("our icons at 11, 13 and 17", VStack(HAlign::Leading, 8, symbols)),
                 labelled("in link pills", HStack(VAlign::Center, 6,
                                                  {pill("book", "使用规则"), pill("arrow.up.right", "我的租用"),
                                                   pill("questionmark.circle", "遇到问题")}))})});

    // The third checkbox is checked and then disabled, so that the disabled look can be compared
    // with the enabled checked one above it. The first editor has empty text so its placeholder
    // shows; the second has text and an empty placeholder.
    out.push_back(
        {"controls", 320,
         VStack(
             HAlign::Leading, 14,
             {labelled("check boxes: off, on, disabled",
                       VStack(HAlign::Leading, 8,
                              {Checkbox(false, "我已备份需要的数据", [](bool) {}),
                               Checkbox(true, "我知道加入后这台 Mac 只用来出租", [](bool) {}),
                               Checkbox(true, "我已阅读并同意《机主协议》", [](bool) {}).disabled()})
                           .font(12)
                           .foreground(ink)),
              labelled(
                  "text editor: placeholder, then text",
                  VStack(HAlign::Leading, 8,
                         {TextEditor(
                              "", "比如：点了换机备份，检查完又退回去了", [](std::string) {}, ink3)
                              .frame({.minHeight = 64})
                              .background(BorderedFill(Rectangle(), white)),
                          TextEditor("点了换机备份以后，检查完又退回去了，试了三次都这样。Time Machine 显示正在准备。",
                                     "", [](std::string) {})
                              .frame({.minHeight = 64})
                              .background(BorderedFill(Rectangle(), white))})
                      .font(12)
                      .foreground(ink)),
              labelled(
                  "menu button label with its update dot",
                  MenuButton(
                      HStack(VAlign::Center, 4,
                             {Text("关于").font(12.5, Weight::Medium).color(ink2), Circle().fill(warnDot).frame(7, 7)}),
                      {MenuItem::text("velbrin 0.1.0"), MenuItem::separator(), MenuItem::button("检查更新", [] {})})
                      .fixedSize()),
              labelled("spinners: small and mini, in ink and white on ink",
                       HStack(VAlign::Center, 14,
                              {Spinner(SpinnerSize::Small, ink), Spinner(SpinnerSize::Mini, ink),
                               HStack(VAlign::Center, 6,
                                      {Spinner(SpinnerSize::Small, white),
                                       Text("通过 Apple 登录").font(13, Weight::Medium).color(white)})
                                   .padding(Edge::Horizontal, 14)
                                   .frame({.height = 34})
                                   .background(Capsule().fill(ink))}))})});
    return out;
}

// A namespace-scope object constructed during static initialization from the name "controls" and
// the function that builds the specimens. Because it sits in an unnamed namespace, each catalog
// file's `part` is its own object.
const Part part("controls", controlSpecimens);

}  // namespace

}  // namespace velbrin::catalog
