/*
 * Renders views to pixel buffers and PNG files. It checks size at the scale factor, background
 * coverage, nearest-neighbour bitmap stretching, failure on empty, oversized or unwritable output,
 * missing vector pictures, tinting and shadows. renderBitmap returns an optional buffer read with
 * at(x, y) as ARGB values. renderPng and renderPngFile report failure as false.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <cstdio>
#include <filesystem>

#include "view/image.h"
#include "view/render.h"
#include "view/text.h"

namespace velbrin::view {
namespace {

const Color kPanel = Color::hex(0xF7F7F5);

TEST(Render, ImagesAreTwiceThePointSizeWithTheBackgroundReachingEveryEdge) {
    const View v = VStack(HAlign::Leading, 6,
                          {Text("成为这台 Mac 的机主").font(15, Weight::Medium),
                           RoundedRectangle(16).fill(kWhite).frame({.height = 40})})
                       .padding(14);
    // At scale 2 the 344-point width becomes 688 pixels.
    const auto bitmap = renderBitmap(v, {.width = 344, .background = kPanel, .scale = 2});
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->width, 688);
    // The lower bound is 2 × (padding 14 + a text line over 21 + spacing 6 + rectangle 40 +
    // padding 14) − 1 = 189 pixels.
    EXPECT_GT(bitmap->height, 2 * (14 + 21 + 6 + 40 + 14) - 1);
    // The four corner pixels must show the background, so padding and the rounded shape leave no
    // unpainted edge.
    for (auto [x, y] :
         {std::pair{0, 0}, {bitmap->width - 1, 0}, {0, bitmap->height - 1}, {bitmap->width - 1, bitmap->height - 1}}) {
        EXPECT_EQ(bitmap->at(x, y), kPanel.argb()) << x << "," << y;
    }
}

TEST(Render, BitmapsStaySharpWhenStretched) {
    // A 2 × 2 checkerboard stretched over 30 × 30 points at scale 2: every pixel
    // is pure black or pure white, none blended between them.
    sys::Bitmap checker{2, 2, {0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u}};
    // Each checker cell spans 15 points, or 30 pixels at the scale the comment above states. (10,
    // 10) falls in the top-left cell and (40, 10) in the top-right.
    const auto out = renderBitmap(BitmapImage(checker).frame(30, 30), {.width = 30, .background = kWhite});
    ASSERT_TRUE(out);
    for (std::uint32_t px : out->pixels) EXPECT_TRUE(px == 0xFF000000u || px == 0xFFFFFFFFu) << std::hex << px;
    EXPECT_EQ(out->at(10, 10), 0xFF000000u);
    EXPECT_EQ(out->at(40, 10), 0xFFFFFFFFu);

    // Pixels that do not match the stated size are never read past: nothing is drawn.
    sys::Bitmap short_{29, 29, std::vector<std::uint32_t>(10, 0xFF000000u)};
    // The bitmap claims 29 × 29 but holds 10 pixels, so it draws nothing and only the white
    // background remains.
    const auto blank = renderBitmap(BitmapImage(short_).frame(30, 30), {.width = 30, .background = kWhite});
    ASSERT_TRUE(blank);
    for (std::uint32_t px : blank->pixels) EXPECT_EQ(px, 0xFFFFFFFFu);
}

TEST(Render, PngFilesAreWrittenAndNothingIsMadeOfAnEmptyView) {
    const auto dir = std::filesystem::temp_directory_path() / "velbrin-render-test";
    std::filesystem::create_directories(dir);
    const auto path = (dir / "card.png").string();
    // The written PNG is 240 wide, the 120-point width at scale 2.
    ASSERT_TRUE(renderPngFile(Text("已发送").padding(10), {.width = 120, .background = kPanel}, path));
    QImage png(QString::fromStdString(path));
    EXPECT_EQ(png.width(), 240);
    EXPECT_FALSE(png.isNull());

    // An empty view has no size, so no PNG is produced.
    EXPECT_FALSE(renderPng(View(), {.width = 120}));
    EXPECT_FALSE(renderPng(Fill(kBlack).frame({.height = 100000}), {.width = 120})) << "too large to allocate safely";
    // Writing into a folder that does not exist makes renderPngFile return false.
    EXPECT_FALSE(renderPngFile(Text("x"), {.width = 120}, (dir / "no-such-folder" / "x.png").string()));
    std::filesystem::remove_all(dir);
}

TEST(Render, AMissingOrBrokenPictureDrawsNothingAndTheRestStillDraws) {
    // Each loader returns an empty value on failure: a missing resource, a broken file or non-SVG
    // data.
    EXPECT_FALSE(VectorImage::fromResource("no-such-picture.svg"));
    EXPECT_FALSE(VectorImage::fromFile(std::string(VELBRIN_TEST_FIXTURES) + "/broken.svg"));
    EXPECT_FALSE(VectorImage::fromData("not an svg"));
    const View card =
        HStack(VAlign::Center, 12,
               {Image(VectorImage::fromResource("no-such-picture.svg")).frame(74, 56), Text("velbrin 4827")});
    // The empty image leaves its 74 × 56 frame blank, and the card still renders.
    EXPECT_TRUE(renderPng(card, {.width = 200}));
}

TEST(Render, TintedPicturesTakeTheTintWherevertheyPaint) {
    const auto svg = VectorImage::fromData(
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect x="0" y="0" width="5" height="10" fill="#ff0000"/></svg>)");
    ASSERT_TRUE(svg);
    EXPECT_EQ(svg->intrinsicSize(), (Size{10, 10}));
    const auto out =
        renderBitmap(Image(svg, {.tint = Color::hex(0x111113)}).frame(20, 20), {.width = 20, .background = kWhite});
    ASSERT_TRUE(out);
    // At scale 2 the 20-point frame is 40 pixels wide. x 5 falls in the painted half and takes the
    // tint; x 35 shows the white background.
    EXPECT_EQ(out->at(5, 20), Color::hex(0x111113).argb());
    EXPECT_EQ(out->at(35, 20), 0xFFFFFFFFu);
}

// Shadows are kept between paints: one shape of the same size must never be
// given another's shadow, and the same shape paints the same shadow again.
TEST(Render, ShadowsFollowTheShapeTheyAreCastBy) {
    auto shadowed = [](Shape shape) {
        // The 40-point shape sits inside 20 points of padding, so its corner is at (20, 20)
        // points, or (40, 40) pixels.
        return shape.fill(kWhite).frame(40, 40).shadow(kBlack.opacity(0.5), 6).padding(20);
    };
    const RenderOptions options{.width = 80, .background = kWhite};
    const auto square = renderBitmap(shadowed(Rectangle()), options);
    const auto circle = renderBitmap(shadowed(Circle()), options);
    const auto squareAgain = renderBitmap(shadowed(Rectangle()), options);
    ASSERT_TRUE(square && circle && squareAgain);
    // Just outside the corner: in the square's shadow, far from the circle's.
    const auto darkness = [](std::uint32_t px) { return 255 - static_cast<int>(px & 0xFF); };
    // Pixel (38, 38) is just outside the shape's corner. The square's shadow falls there, while
    // the circle's curve keeps its shadow away.
    EXPECT_GT(darkness(square->at(38, 38)), darkness(circle->at(38, 38)) + 10);
    // Rendering the square again gives identical pixels, so a kept shadow is not taken from the
    // circle painted in between.
    EXPECT_EQ(square->pixels, squareAgain->pixels);
}

}  // namespace
}  // namespace velbrin::view
