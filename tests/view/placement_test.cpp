/*
 * Checks the pure geometry used to place windows and to outline shapes. panelFrame hangs a panel
 * from a tray item, or falls back to the top right. toastFrame and toolWindowOrigin centre windows
 * within the visible area. initialHeight and refit size tool windows. Path and Capsule outlines
 * are checked against their rectangle.
 */
#include <gtest/gtest.h>

#include "view/path.h"
#include "view/placement.h"

namespace velbrin::view {
namespace {

TEST(Placement, ThePanelHangsUnderItsTrayItemAndStaysOnTheScreen) {
    // The visible area starts 24 below the top, with a height of 876.
    const Rect screen{0, 24, 1440, 876};
    struct Case {
        const char* name;
        std::optional<Rect> item;
        Point origin;
    };
    // In the first case the item's centre is 712, so x = 712 − 344/2 = 540 and y = 24 + 4 = 28. At
    // the right, 1258 is clamped to 1440 − 344 = 1096; at the left, −152 becomes 0. An item at the
    // bottom puts the panel above it at 876 − 400 − 4 = 472. With no usable geometry, empty or
    // absent alike, x is 1440 − 344 − 8 = 1088.
    for (const Case& c : {Case{"centred under the item", Rect{700, 0, 24, 24}, {540, 28}},
                          Case{"kept inside the right edge", Rect{1420, 0, 20, 24}, {1096, 28}},
                          Case{"kept inside the left edge", Rect{10, 0, 20, 24}, {0, 28}},
                          Case{"above an item at the bottom", Rect{700, 876, 24, 24}, {540, 472}},
                          Case{"top-right without geometry", std::nullopt, {1088, 28}},
                          Case{"top-right for an empty geometry", Rect{0, 0, 0, 0}, {1088, 28}}}) {
        const Rect r = panelFrame(c.item, screen, {344, 400});
        EXPECT_EQ(r.origin(), c.origin) << c.name;
        EXPECT_EQ(r.size(), (Size{344, 400})) << c.name;
    }
}

TEST(Placement, TheToastIsCentredUnderTheTopOfTheVisibleArea) {
    // x = (1440 − 440) / 2 = 500, and y = 24 + 12 = 36 below the area's top.
    EXPECT_EQ(toastFrame({0, 24, 1440, 876}, {440, 80}, 12), (Rect{500, 36, 440, 80}));
}

TEST(Placement, ToolWindowsOpenCentredWithTheirTopOnTheScreen) {
    const Rect visible{0, 0, 1280, 875};
    // (1280 − 400) / 2 = 440 and (875 − 300) / 2 = 287.5.
    EXPECT_EQ(toolWindowOrigin(visible, {400, 300}), (Point{440, 287.5}));
    // First shown taller than the visible area (its content before fitting):
    // the top edge, and with it the title bar, stays at the area's top.
    EXPECT_EQ(toolWindowOrigin(visible, {414, 1240}), (Point{433, 0}));
    // The taller window again keeps its top at the area's top (24), centred at (1440 − 400) / 2 =
    // 520.
    EXPECT_EQ(toolWindowOrigin({0, 24, 1440, 876}, {400, 1400}), (Point{520, 24}));
}

TEST(Placement, ToolWindowsStartAtTheirFloorThenFitTheirContentUnderACap) {
    // Heights below 200 start at 200; larger ones are kept.
    EXPECT_DOUBLE_EQ(initialHeight(120), 200);
    EXPECT_DOUBLE_EQ(initialHeight(480), 480);
    struct Case {
        double current;
        double content;
        std::optional<double> screen;
        std::optional<double> expected;
    };
    // A change of 0.4 gives no refit while 0.6 does. Content of 1200 is capped at 816 with a
    // screen height of 876, or at 740 without one. Zero content gives no refit.
    for (const Case& c :
         {Case{200, 120, 876, 120}, Case{120, 120.4, 876, std::nullopt}, Case{120, 120.6, 876, 120.6},
          Case{500, 1200, 876, 816}, Case{500, 1200, std::nullopt, 740}, Case{500, 0, 876, std::nullopt}}) {
        EXPECT_EQ(refit(c.current, c.content, c.screen), c.expected) << c.current << " " << c.content;
    }
}

TEST(Shapes, RoundedOutlinesStayInsideTheirRectangleAndTouchEveryEdge) {
    const Rect r{10, 20, 120, 30};
    // A radius of 40 exceeds half the height of 30. The outline must still reach every edge, with
    // or without continuous corners.
    for (double radius : {0.0, 6.0, 15.0, 40.0}) {
        for (bool continuous : {false, true}) {
            Path p;
            p.addRoundedRect(r, radius, continuous);
            const Rect b = p.bounds();
            EXPECT_NEAR(b.minX(), r.minX(), 1e-9) << radius;
            EXPECT_NEAR(b.maxX(), r.maxX(), 1e-9) << radius;
            EXPECT_NEAR(b.minY(), r.minY(), 1e-9) << radius;
            EXPECT_NEAR(b.maxY(), r.maxY(), 1e-9) << radius;
            // Each point is checked against the left and bottom edges only.
            for (const auto& pt : p.points()) {
                EXPECT_GE(pt.x, r.minX() - 1e-9);
                EXPECT_LE(pt.y, r.maxY() + 1e-9);
            }
        }
    }
    // A capsule's ends are half circles: its corners are outside it.
    EXPECT_FALSE(Capsule().contains(r, {r.minX() + 1, r.minY() + 1}));
    EXPECT_TRUE(Capsule().contains(r, {r.midX(), r.minY() + 1}));
    EXPECT_TRUE(Capsule().contains(r, {r.minX() + 2, r.midY()}));
}

}  // namespace
}  // namespace velbrin::view
