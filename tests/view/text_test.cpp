/*
 * Checks text shaping and layout: line height, wrapping of CJK and Latin text, word joiners,
 * shrinking to a minimum scale, truncation with an ellipsis, hard line breaks, spacing around a
 * separator dot and run styles. shapeText turns styled runs into ShapedText. layoutText then fits
 * it to an optional width under a ParagraphStyle and returns a TextFrame with lines, size, scale
 * and a truncated flag.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "view/text.h"
#include "view/text_frame.h"
#include "view/text_shaping.h"
#include "view/tree.h"

namespace velbrin::view {
namespace {

// Shapes one run with only size and weight set, the rest left at ResolvedStyle's defaults.
std::shared_ptr<const ShapedText> shape(const std::string& s, double size = 12, Weight w = Weight::Regular) {
    ResolvedStyle style;
    style.size = size;
    style.weight = w;
    return shapeText({{s, style}});
}

TEST(TextLayout, LineHeightFollowsTheFontsOwnMetricsAtFractionalSizes) {
    // A line is about 1.45 em (15-point text is over 21 high): fractional sizes
    // are real sizes, not rounded to whole points.
    for (double size : {11.0, 11.5, 12.0, 12.5, 14.5, 15.0}) {
        const TextFrame f = layoutText(shape("成为这台 Mac 的机主", size), std::nullopt, {});
        // A ratio of 1.448 ± 0.01 at every size, including half points, shows the size is used as
        // given.
        EXPECT_NEAR(f.size.height / size, 1.448, 0.01) << size;
    }
    EXPECT_GT(layoutText(shape("成为机主", 15), std::nullopt, {}).size.height, 21);
}

TEST(TextLayout, WrapsChineseBetweenCharactersAndLatinBetweenWords) {
    const auto t = shape("用手机扫码，用 Apple 账号登录。Migration Assistant");
    const TextFrame natural = layoutText(t, std::nullopt, {});
    // With no width the text stays on one line, so every break seen below comes from the width.
    ASSERT_EQ(natural.lines.size(), 1u);
    for (double width : {60.0, 90.0, 130.0}) {
        const TextFrame f = layoutText(t, width, {});
        EXPECT_GT(f.lines.size(), 1u);
        EXPECT_LE(f.size.width, width + 0.01);
        // No Latin word is ever cut in two while it fits on a line of its own.
        const std::string text = f.visibleText();
        for (const char* word : {"Apple", "Migration", "Assistant"})
            EXPECT_NE(text.find(word), std::string::npos) << width;
    }
}

TEST(TextLayout, WordJoinersKeepAParenthesisOnOneLine) {
    const std::string plain = "租期已到，Mac 连不上平台，14:30 会断开（会注销，请先保存）";
    const std::string joined =
        "租期已到，Mac 连不上平台，14:30 "
        "会断开（\u2060会\u2060注\u2060销\u2060，\u2060请\u2060先\u2060保\u2060存\u2060）";
    // The width of the parenthesized group alone. Starting the sweep just above it guarantees the
    // group fits on a line.
    const double group = layoutText(shape("（会注销，请先保存）", 12.5), std::nullopt, {}).size.width;
    EXPECT_NEAR(layoutText(shape(joined, 12.5), std::nullopt, {}).size.width,
                layoutText(shape(plain, 12.5), std::nullopt, {}).size.width, 0.01)
        << "a word joiner takes no room";

    // True when a line break falls after the opening parenthesis and before the closing one.
    auto breaksInside = [](const std::string& text) {
        const auto nl = text.find('\n', text.find("（"));
        return nl != std::string::npos && nl < text.find("）");
    };
    bool plainBrokeInside = false;
    for (double width = group + 1; width < 330; width += 7) {
        EXPECT_FALSE(breaksInside(layoutText(shape(joined, 12.5), width, {}).visibleText())) << width;
        plainBrokeInside |= breaksInside(layoutText(shape(plain, 12.5), width, {}).visibleText());
    }
    // At least one width must split the plain text inside the parentheses, or the sweep proves
    // nothing about the joiners.
    EXPECT_TRUE(plainBrokeInside) << "the widths tried never tested the joiners";
}

TEST(TextLayout, OneLineShrinksToItsMinimumScaleThenTruncates) {
    const auto t = shape("Mac mini (2024) · Apple M4 Pro · 24 GB · 1 TB · macOS 15.1", 11.5);
    ParagraphStyle p;
    p.lineLimit = 1;
    p.minimumScaleFactor = 0.85;
    const double natural = layoutText(t, std::nullopt, p).size.width;

    struct Case {
        double share;  // of the natural width
        bool shrinks;
        bool truncates;
    };
    // At 1.05 the text fits. At 0.93 and 0.87 it shrinks but stays at or above 0.85. At 0.7 even
    // the 0.85 scale does not fit, so it stops there and truncates.
    for (const Case& c :
         {Case{1.05, false, false}, Case{0.93, true, false}, Case{0.87, true, false}, Case{0.7, true, true}}) {
        const double width = natural * c.share;
        const TextFrame f = layoutText(t, width, p);
        ASSERT_EQ(f.lines.size(), 1u) << c.share;
        EXPECT_EQ(f.scale < 1, c.shrinks) << c.share;
        EXPECT_GE(f.scale, 0.85) << c.share;
        EXPECT_EQ(f.truncated, c.truncates) << c.share;
        EXPECT_LE(f.size.width, width + 0.01) << c.share;
        if (c.truncates) {
            EXPECT_DOUBLE_EQ(f.scale, 0.85);
            // U+2026 is the ellipsis that ends the truncated line.
            EXPECT_TRUE(f.visibleText().ends_with("\u2026"));
        }
    }
}

TEST(TextLayout, LineLimitCutsTheLastLineWithAnEllipsis) {
    const auto t = shape(
        "这台 Mac 上登录的 Apple 账户，不是你注册 velbrin 时用的那个。请在 Mac "
        "系统设置里换成注册时的账户，再验证一次。");
    ParagraphStyle p;
    p.lineLimit = 2;
    p.lineSpacing = 2;
    const TextFrame f = layoutText(t, 150, p);
    ASSERT_EQ(f.lines.size(), 2u);
    EXPECT_TRUE(f.truncated);
    EXPECT_TRUE(f.lines[1].ellipsis);
    EXPECT_LE(f.size.width, 150.01);
    // Two lines have one gap of lineSpacing between them, so the height is 2 × lineHeight + 2.
    EXPECT_NEAR(f.size.height, 2 * f.lineHeight + 2, 1e-9);
}

TEST(TextLayout, ExplicitLineBreaksStartNewLinesAndCentredLinesAreCentred) {
    const auto t = shape("10.x\n172.16–31.x\n192.168.x");
    ParagraphStyle p;
    p.alignment = TextAlign::Center;
    const TextFrame f = layoutText(t, std::nullopt, p);
    ASSERT_EQ(f.lines.size(), 3u);
    EXPECT_EQ(f.visibleText(), "10.x\n172.16–31.x\n192.168.x");
    // Each centred line's midpoint is half the frame's width.
    for (const auto& line : f.lines) EXPECT_NEAR(line.x + line.width / 2, f.size.width / 2, 1e-6);
}

TEST(TextLayout, ASeparatorDotIsNarrowAndTheRoomAroundItIsEven) {
    // " · " is as wide as two spaces and the narrow dot of the CJK faces
    // (0.561 em; 0.574 from medium weight, 0.592 bold), whichever face draws
    // the dot: the room it lacks goes half to the space before it.
    struct Case {
        Weight weight;
        double em;
    };
    for (const Case c : {Case{Weight::Regular, 0.561}, Case{Weight::Medium, 0.574}, Case{Weight::Semibold, 0.574},
                         Case{Weight::Bold, 0.592}}) {
        for (double size : {11.5, 12.0, 15.0}) {
            // x holds positions by character index. In the spaced text, x[5] − x[4] is one space's
            // width.
            const auto& spaced = shape("4827 东京", size, c.weight)->paragraphs.front();
            const double space = spaced.x[5] - spaced.x[4];
            const auto& p = shape("4827 · 东京", size, c.weight)->paragraphs.front();
            // With the dot, 4 is the space before it, 5 the dot, 6 the space after and 7 the first
            // CJK character. That span equals two spaces plus the dot's em width.
            EXPECT_NEAR(p.x[7] - p.x[4], 2 * space + c.em * size, 0.02 * size) << size;
            EXPECT_NEAR(p.x[7] - p.x[6], space, 0.01 * size) << "the space after the dot keeps its width";
            EXPECT_GT(p.x[5] - p.x[4], space + 0.05 * size) << "the space before takes half of the room";
            EXPECT_NEAR(p.x[4], spaced.x[4], 0.01) << "the text before does not move";
        }
    }
    // Without a space before it, the dot takes all of its room after it.
    const auto& tight = shape("a·b", 12)->paragraphs.front();
    // With no space before it, the dot and its room take 0.561 × 12 ≈ 6.73.
    EXPECT_NEAR(tight.x[2] - tight.x[1], 0.561 * 12, 0.02 * 12);
}

TEST(TextView, RunsTakeTheirOwnStyleAndTheParagraphsForTheRest) {
    const Color red = Color::hex(0xC2304F);
    const Text t =
        (Text("需要使用这台 ") + Text("Mac").color(red).weight(Weight::Medium) + Text(" 上的 Apple 账户登录。"))
            .size(12)
            .color(Color::hex(0x55555C));
    ASSERT_EQ(t.runs().size(), 3u);
    EXPECT_EQ(t.plain(), "需要使用这台 Mac 上的 Apple 账户登录。");
    // `over` fills a run's unset fields from the text's style: the middle run keeps its own colour
    // and weight and takes size 12.
    const RunStyle mid = t.runs()[1].style.over(t.style());
    EXPECT_EQ(mid.color, red);
    EXPECT_EQ(mid.weight, Weight::Medium);
    EXPECT_EQ(mid.size, 12);
    const RunStyle first = t.runs()[0].style.over(t.style());
    // The first run sets no colour, so it takes the text's colour.
    EXPECT_EQ(first.color, Color::hex(0x55555C));
}

}  // namespace
}  // namespace velbrin::view
