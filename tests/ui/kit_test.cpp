/*
 * Tests for the UI kit: palette colours, tag and label text styles, the check-mark path, cards,
 * hairlines, bordered fills, button styles and image assets. Looks are checked in two ways. One
 * inspects a laid-out Tree for texts, fonts and frames. The other paints the tree into a
 * RecordingPainter and reads the recorded fills, strokes and texts in drawing order. A
 * parameterised suite runs each button style through its pressed and disabled states, including a
 * look made by changing fields of the line button.
 */
#include <gtest/gtest.h>

#include "recording_painter.h"
#include "ui/asset.h"
#include "ui/button_styles.h"
#include "ui/kit.h"
#include "ui/palette.h"
#include "view/inspector.h"
#include "view/render.h"
#include "view/text.h"
#include "view/tree.h"

namespace velbrin::ui {
namespace {

using testing::Drawn;
using testing::RecordingPainter;
using view::ButtonState;
using view::Paint;
using view::Point;
using view::Rect;
using view::Text;
using view::Tree;

// Frames the view to the width, builds a tree that wide with free height and records its drawing.
// The 300-point default is what the expected bounds below assume.
RecordingPainter paint(const View& v, double width = 300) {
    const Tree tree = Tree::build(v.frame({.width = width}), {width, std::nullopt});
    RecordingPainter p;
    tree.paint(p);
    return p;
}

// std::get throws bad_variant_access when the paint holds something other than a Color, so a test
// on a gradient fails at once.
Color colorOf(const Paint& p) {
    return std::get<Color>(p);
}

// Compares each edge within 1e-9, because layout works in floating point.
void expectNear(const Rect& got, const Rect& want) {
    EXPECT_NEAR(got.x, want.x, 1e-9);
    EXPECT_NEAR(got.y, want.y, 1e-9);
    EXPECT_NEAR(got.width, want.width, 1e-9);
    EXPECT_NEAR(got.height, want.height, 1e-9);
}

// 0xFF111113 and 0x111113 give the same colour with alpha 1, so the top byte is ignored.
// rmLine.opacity(10) equals ink, so opacity scales the existing alpha: 0.1 × 10 = 1.
TEST(Palette, HexIgnoresTheTopByteAndNamesShareValues) {
    EXPECT_EQ(hex(0xFF111113), hex(0x111113));
    EXPECT_EQ(hex(0xFF111113), ink);
    EXPECT_EQ(rmYellow, rmPeach);
    EXPECT_DOUBLE_EQ(hex(0xC2304F).alpha, 1);
    EXPECT_DOUBLE_EQ(rmLine.alpha, 0.1);
    EXPECT_EQ(rmLine.opacity(10), ink);
    // idTrial is a three-stop gradient with its middle stop at 0.5, running from top leading to
    // bottom trailing.
    EXPECT_EQ(idTrial.stops.size(), 3u);
    EXPECT_DOUBLE_EQ(idTrial.stops[1].location, 0.5);
    EXPECT_EQ(idTrial.start, view::kTopLeading);
    EXPECT_EQ(idTrial.end, view::kBottomTrailing);
}

// Green, yellow, peach and pink map to their own inks. Every other fill gets ink2, including green
// at half opacity, so the match includes alpha.
TEST(Palette, StatusInkMapsEachTintToItsText) {
    struct Case {
        Color fill;
        Color ink;
    };
    for (const Case& c :
         {Case{rmGreen, okInk}, Case{rmYellow, warnInk}, Case{rmPeach, warnInk}, Case{rmPink, badInk},
          Case{white, ink2}, Case{rmButter, ink2}, Case{rmSky, ink2}, Case{rmGreen.opacity(0.5), ink2}}) {
        EXPECT_EQ(statusInk(c.fill), c.ink);
    }
}

// Tags are 11.5-point medium, and the tint picks the text ink: no tint gives ink2, peach gives
// warnInk, green gives okInk. Section labels are 12-point medium ink2.
TEST(Kit, TagsAndLabelsUseTheirSizesWeightsAndInks) {
    struct Case {
        View view;
        const char* text;
        Color color;
        double size;
        view::Weight weight;
    };
    for (const Case& c : {Case{Tag("未绑定"), "未绑定", ink2, 11.5, view::Weight::Medium},
                          Case{Tag("未添加", rmPeach), "未添加", warnInk, 11.5, view::Weight::Medium},
                          Case{Tag("✓ 已验证", rmGreen), "✓ 已验证", okInk, 11.5, view::Weight::Medium},
                          Case{SectionLabel("托管条件"), "托管条件", ink2, 12, view::Weight::Medium}}) {
        const auto info = inspect(Tree::build(c.view, {})).text(c.text);
        ASSERT_TRUE(info) << c.text;
        EXPECT_EQ(info->color, c.color) << c.text;
        EXPECT_DOUBLE_EQ(info->font.size, c.size) << c.text;
        EXPECT_EQ(info->font.weight, c.weight) << c.text;
    }
}

// The gap between the text's right edge and the arrow's left edge is 4 points, with centres level
// within half a point. Passing false drops the arrow.
TEST(Kit, NextLabelPutsTheArrowFourPointsAfterTheText) {
    const Tree with = Tree::build(NextLabel("同意并继续"), {});
    const auto text = inspect(with).text("同意并继续"), arrow = inspect(with).text("→");
    ASSERT_TRUE(text && arrow);
    EXPECT_NEAR(arrow->frame.minX() - text->frame.maxX(), 4, 1e-9);
    EXPECT_NEAR(arrow->frame.midY(), text->frame.midY(), 0.5);
    EXPECT_FALSE(inspect(Tree::build(NextLabel("打开抹掉设置", false), {})).containsText("→"));
}

// The points sit at fixed fractions of the rect, (0.2, 0.5), (0.42, 0.78) and (0.84, 0.24). For
// the rect at (10, 5) sized 10 × 10, the first point is 10 + 0.2 × 10 = 12 and 5 + 0.5 × 10 = 10.
TEST(Kit, CheckMarkRunsThroughItsThreePoints) {
    const auto points = checkMarkPath({0, 0, 20, 20}).points();
    ASSERT_EQ(points.size(), 3u);
    const std::vector<Point> want{{4, 10}, {8.4, 15.6}, {16.8, 4.8}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(points[i].x, want[i].x, 1e-9);
        EXPECT_NEAR(points[i].y, want[i].y, 1e-9);
    }
    const auto offset = checkMarkPath({10, 5, 10, 10}).points();
    EXPECT_NEAR(offset[0].x, 12, 1e-9);
    EXPECT_NEAR(offset[0].y, 10, 1e-9);
}

// The fill covers the full 300 × 50 frame, then a 1-point stroke is inset half a point to 0.5,
// 0.5, 299, 49 so it stays inside the edge. The card adds no padding around its content.
TEST(Kit, ACardDrawsItsFillAndAnInsideHairlineBehindItsContentWithoutPadding) {
    const auto drawn = paint(card(Fill(clear).frame({.height = 50}), rmSky, 14)).drawn;
    ASSERT_GE(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].kind, Drawn::Kind::Fill);
    EXPECT_EQ(colorOf(drawn[0].paint), rmSky);
    expectNear(drawn[0].bounds, {0, 0, 300, 50});
    EXPECT_EQ(drawn[1].kind, Drawn::Kind::Stroke);
    // The hairline lies on the opaque fill: drawn as the colour rmLine shows there.
    EXPECT_EQ(colorOf(drawn[1].paint), rmLine.over(rmSky));
    EXPECT_DOUBLE_EQ(drawn[1].lineWidth, 1);
    expectNear(drawn[1].bounds, {0.5, 0.5, 299, 49});  // the stroke lies inside the edge

    // A card with no colour fills white. Over a half-transparent fill the line is not pre-blended,
    // because there is nothing opaque to blend with.
    const auto plain = paint(card(Fill(clear).frame({.height = 50}))).drawn;
    EXPECT_EQ(colorOf(plain[0].paint), white);
    const auto seeThrough = paint(card(Fill(clear).frame({.height = 50}), white.opacity(0.5))).drawn;
    EXPECT_EQ(colorOf(seeThrough[1].paint), rmLine) << "over a translucent fill the line stays translucent";
}

// A hairline in a VStack is a single 300 × 1 fill in rmLine.
TEST(Kit, AHairlineSpansTheWidthAndABorderedFillLinesItsShapeInside) {
    const auto line = paint(view::VStack({Hairline()})).drawn;
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(colorOf(line[0].paint), rmLine);
    expectNear(line[0].bounds, {0, 0, 300, 1});

    // A bordered fill paints its fill, then the border stroke inset half a point and pre-blended
    // over the fill. With nullopt for the border, only the fill is drawn.
    const auto bordered = paint(BorderedFill(view::Capsule(), white).frame({.height = 30})).drawn;
    ASSERT_EQ(bordered.size(), 2u);
    EXPECT_EQ(colorOf(bordered[0].paint), white);
    EXPECT_EQ(bordered[1].kind, Drawn::Kind::Stroke);
    EXPECT_EQ(colorOf(bordered[1].paint), rmLine.over(white));
    expectNear(bordered[1].bounds, {0.5, 0.5, 299, 29});
    EXPECT_EQ(paint(BorderedFill(view::Capsule(), ink, std::nullopt)).drawn.size(), 1u) << "no border: the fill alone";
}

// A look is a value: a variant is the kit's look with a field changed.
view::ButtonStyle smallLineButton() {
    // Copies the line look and changes height, radius, width and insets; the parameter case's name
    // calls the result a small capsule. Everything else stays as in lineButton.
    FilledButton b = lineButton();
    b.height = 26;
    b.radius.reset();
    b.fullWidth = false;
    b.insets = inset::miniLabel;
    return b;
}

// One row of the button suite: the name printed for the case, the style factory, the state as
// pressed then enabled, the expected text colour, the expected fill after layer opacity, and the
// top y of the background.
struct LookCase {
    const char* name;
    view::ButtonStyle (*style)();
    ButtonState state;
    Color text;
    Color fill;
    double top;  // of the background
};

// gtest finds this PrintTo by argument-dependent lookup and prints the case name instead of the
// struct's bytes.
void PrintTo(const LookCase& c, std::ostream* os) {
    *os << c.name;
}

class ButtonLooks : public ::testing::TestWithParam<LookCase> {};

TEST_P(ButtonLooks, EachStateHasItsColoursAndPlace) {
    const LookCase& c = GetParam();
    // The view is disabled whenever the state isn't enabled, so the style and the view agree.
    const View button = c.style()(Text("同意并继续"), c.state).disabled(!c.state.enabled);
    const RecordingPainter p = paint(button);
    const auto texts = p.of(Drawn::Kind::Text);
    const auto fills = p.of(Drawn::Kind::Fill);
    ASSERT_EQ(texts.size(), 1u);
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(colorOf(texts[0].paint), c.text);
    // The fill's alpha is multiplied by the recorded layer opacity, so dimming through a layer and
    // painting with a translucent colour compare the same. For example, disabled primary expects
    // ink at 0.08 alpha.
    Color fill = colorOf(fills[0].paint);
    fill.alpha *= fills[0].opacity;
    EXPECT_EQ(fill, c.fill);
    // Only pressed primary sets its background one point lower (top 1). The others, including
    // disabled primary, stay at 0.
    EXPECT_NEAR(fills[0].bounds.minY(), c.top, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Kit, ButtonLooks,
    ::testing::Values(
        LookCase{"primary", PrimaryButtonStyle, {false, true}, white, ink, 0},
        LookCase{"primary pressed: black, one point lower", PrimaryButtonStyle, {true, true}, white, black, 1},
        LookCase{"primary disabled: ink3 on faint ink, never moves",
                 PrimaryButtonStyle,
                 {true, false},
                 ink3,
                 ink.opacity(0.08),
                 0},
        LookCase{"line", LineButtonStyle, {false, true}, rmText, white, 0},
        LookCase{"line pressed", LineButtonStyle, {true, true}, rmText, rmButter, 0},
        LookCase{"go", GoButtonStyle, {false, true}, ink, rmYellow, 0},
        LookCase{"go pressed", GoButtonStyle, {true, true}, ink, rmYellow.opacity(0.7), 0},
        LookCase{
            "a line look varied to a small capsule, pressed", smallLineButton, {true, true}, rmText, rmButter, 0}));

// Primary and line both fill the 300-point width at 30 points high. Primary's label starts 18
// points in, and line centres its label at x = 150.
TEST(ButtonStyles, PrimaryAndLineFillTheWidthThirtyHighWithTheirLabelPlaced) {
    const Tree primary = Tree::build(PrimaryButtonStyle()(NextLabel("同意并继续"), {}), {300.0, std::nullopt});
    EXPECT_EQ(primary.size(), (view::Size{300, 30}));
    EXPECT_DOUBLE_EQ(inspect(primary).text("同意并继续")->frame.minX(), 18) << "leading, after 18 points";
    const Tree line = Tree::build(LineButtonStyle()(Text("取消"), {}), {300.0, std::nullopt});
    EXPECT_EQ(line.size(), (view::Size{300, 30}));
    EXPECT_NEAR(inspect(line).text("取消")->frame.midX(), 150, 1e-9);
    // The line style draws exactly one border stroke, inset half a point and pre-blended over
    // white.
    const RecordingPainter p = paint(LineButtonStyle()(Text("取消"), {}));
    const auto border = p.of(Drawn::Kind::Stroke);
    ASSERT_EQ(border.size(), 1u);
    expectNear(border[0].bounds, {0.5, 0.5, 299, 29});
    EXPECT_EQ(colorOf(border[0].paint), rmLine.over(white));
}

TEST(ButtonStyles, AVariedLookKeepsEverythingItDidNotChange) {
    // The varied look is 26 high and as wide as its label plus 12 points each side. It keeps the
    // line look's 12-point medium font.
    const Tree small = Tree::build(smallLineButton()(Text("再验证一次"), {}), {300.0, std::nullopt});
    const auto label = inspect(small).text("再验证一次");
    ASSERT_TRUE(label);
    EXPECT_DOUBLE_EQ(small.size().height, 26);
    EXPECT_DOUBLE_EQ(small.size().width, label->frame.width + 24) << "sized by its label, 12 points each side";
    EXPECT_EQ(label->font, (view::FontSpec{12, view::Weight::Medium}));
}

// Go sizes itself by its 12-point underlined label: 10 points of padding each side and 3 above and
// below.
TEST(ButtonStyles, GoIsAnUnderlinedPillSizedByItsLabel) {
    const Tree go = Tree::build(GoButtonStyle()(Text("去开通 ↗"), {}), {300.0, std::nullopt});
    const auto label = inspect(go).text("去开通 ↗");
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->underline);
    EXPECT_DOUBLE_EQ(label->font.size, 12);
    EXPECT_DOUBLE_EQ(go.size().width, label->frame.width + 20);
    EXPECT_DOUBLE_EQ(go.size().height, label->frame.height + 6);
}

TEST(Assets, TheThreePicturesLoadOnceAndAMissingOneIsNone) {
    for (auto load : {Asset::lockup, Asset::macMini, Asset::symbol}) {
        const auto image = load();
        ASSERT_TRUE(image);
        EXPECT_EQ(load().get(), image.get()) << "read once, then shared";
    }
    EXPECT_NEAR(Asset::lockup()->intrinsicSize().width / Asset::lockup()->intrinsicSize().height, 104.0 / 29, 0.05);
    EXPECT_DOUBLE_EQ(Asset::symbol()->intrinsicSize().width, Asset::symbol()->intrinsicSize().height);
    // An unknown name yields an empty image, and asking again yields an empty image again.
    EXPECT_FALSE(Asset::image("no-such-picture"));
    EXPECT_FALSE(Asset::image("no-such-picture")) << "a miss stays a miss";
    // A view drawing a missing picture draws the rest.
    EXPECT_TRUE(view::renderPng(
        view::HStack({view::Image(Asset::image("no-such-picture")), SectionLabel("用手机继续")}), {.width = 200}));
}

}  // namespace
}  // namespace velbrin::ui
