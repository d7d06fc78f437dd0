/*
 * Checks how a tool window sizes itself to content whose height an observable reports. The window
 * is first shown at a floor of 200 pixels and then fitted to the content. Its height is capped at
 * the screen's available height less 60, and taller content scrolls under an indicator while the
 * width stays at 400. Each test makes one window titled "fit" and finds its top-level widget
 * through shown(). After every change of Height it calls settle(), which alternates Qt event
 * processing with the async loop until the refit has landed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

#include "view/qt_host_frame.h"

#include "async/observable.h"
#include "support/async_test.h"
#include "view/tool_window.h"

namespace velbrin::view {
namespace {

// Content of a chosen height that the window watches.
class Height : public async::Observable {
public:
    // Starts at 120 so that the first fit after show() can be told apart from the 200-pixel floor.
    double value = 120;
    // Goes through the base class's set so that the window, which watches this object, hears of
    // the change and refits.
    void setValue(double v) { set(value, v); }
};

class ToolWindowFit : public testing::AsyncTest {
protected:
    // The window's top-level widget (the only one the test makes).
    static QWidget* shown() {
        // Matches on both visibility and title, so a window hidden by close() is not found again
        // until it is shown.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->windowTitle() == "fit") return w;
        }
        return nullptr;
    }
    void settle() {
        // Runs five rounds of Qt events and async work, because a change on one side can queue
        // work on the other before the size settles.
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            loop.runUntilIdle();
        }
    }
};

TEST_F(ToolWindowFit, FloorThenContentThenCapKeepingTheTopEdge) {
    Height height;
    // The builder reads the height from the observable each time it runs; 400 is the width that
    // every size check below expects.
    ToolWindow window({.title = "fit"}, [&height] { return Fill(kWhite).frame(400, height.value); });
    window.watch(height);
    window.show();
    QWidget* w = shown();
    ASSERT_NE(w, nullptr);
    // Measured before settle(), so this is the size that show() sets before any fit has run.
    EXPECT_EQ(w->height(), 200) << "first shown at the floor";
    settle();
    EXPECT_EQ(w->height(), 120) << "then fitted to the content";
    const int top = w->y();

    height.setValue(300);
    settle();
    EXPECT_EQ(w->height(), 300);
    EXPECT_EQ(w->y(), top) << "grows at the bottom";

    // 300.3 differs from the shown 300 by less than a pixel, so the window keeps its height.
    height.setValue(300.3);
    settle();
    EXPECT_EQ(w->height(), 300) << "within the dead band";

    // Any content taller than this cap leaves the window at this height.
    const int cap = QGuiApplication::primaryScreen()->availableGeometry().height() - 60;
    height.setValue(5000);
    settle();
    EXPECT_EQ(w->height(), cap) << "no taller than the screen allows; the content scrolls";
    // With equal minimum and maximum, only the fit can change the height.
    EXPECT_EQ(w->minimumHeight(), w->maximumHeight()) << "no resizing by hand";

    window.close();
    EXPECT_FALSE(window.isVisible());
    window.show();
    // Gets back the same widget pointer as before close(), not a new top-level widget.
    EXPECT_EQ(shown(), w) << "closing hides; the next show reuses the window";
}

// The width is the window's whatever the height: content taller than the cap
// scrolls under an indicator over its right margin, laid out at the full width.
TEST_F(ToolWindowFit, TheWidthStaysWhetherOrNotTheContentScrolls) {
    // Same cap as in the first test, computed from the primary screen.
    const int cap = QGuiApplication::primaryScreen()->availableGeometry().height() - 60;
    struct Case {
        double content;
        int height;
        bool scrolls;
    };
    // cap - 0.3 fits without scrolling, while cap + 40 and 5000 both stop at the cap and scroll.
    // The last row drops back to 300 to show that the indicator hides again.
    const Case cases[] = {
        {120, 120, false}, {cap - 0.3, cap, false}, {cap + 40.0, cap, true}, {5000, cap, true}, {300, 300, false}};
    Height height;
    // No width is given here, so the 400 expected below is the window's own width.
    ToolWindow window({.title = "fit"}, [&height] { return Fill(kWhite).frame({.height = height.value}); });
    window.watch(height);
    window.show();
    QWidget* w = shown();
    ASSERT_NE(w, nullptr);
    auto* frame = w->findChild<HostFrame*>();
    ASSERT_NE(frame, nullptr);
    for (const Case& c : cases) {
        height.setValue(c.content);
        settle();
        EXPECT_EQ(w->width(), 400) << "content " << c.content;
        EXPECT_EQ(w->height(), c.height) << "content " << c.content;
        EXPECT_EQ(frame->content()->width(), 400) << "laid out at the full width, content " << c.content;
        EXPECT_EQ(frame->viewport()->width(), 400) << "content " << c.content;
        EXPECT_EQ(frame->indicator()->isVisibleTo(w), c.scrolls) << "content " << c.content;
        if (c.scrolls) {
            // The indicator's right edge must be at 399 or less and its left edge at 378 or more,
            // which keeps it within the last 22 pixels of the 400-pixel width.
            EXPECT_LE(frame->indicator()->geometry().right(), 399) << "over the margin, inside the window";
            EXPECT_GE(frame->indicator()->geometry().left(), 400 - 22) << "within the content's right margin";
        }
    }
}

// A wheel over content that has no scroll view of its own scrolls the window,
// and the indicator follows.
TEST_F(ToolWindowFit, TheWheelScrollsATallWindow) {
    Height height;
    height.value = 5000;
    ToolWindow window({.title = "fit"}, [&height] { return Fill(kWhite).frame({.height = height.value}); });
    window.watch(height);
    window.show();
    settle();
    QWidget* w = shown();
    ASSERT_NE(w, nullptr);
    auto* frame = w->findChild<HostFrame*>();
    ASSERT_NE(frame, nullptr);
    // A 5000-pixel content starts scrolled to the top.
    ASSERT_EQ(frame->verticalScrollBar()->value(), 0);

    QWidget* content = frame->content();
    const QPointF at(200, 100);
    // A downward step of 120, one ordinary wheel notch, placed at (200, 100) in content
    // coordinates.
    QWheelEvent wheel(at, content->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(content, &wheel);
    EXPECT_FALSE(wheel.isAccepted()) << "the content leaves it to the window";
    // Where the window system's wheel goes next (a sent event is not passed on to parents).
    wheel.accept();
    QApplication::sendEvent(frame->viewport(), &wheel);
    settle();
    EXPECT_GT(frame->verticalScrollBar()->value(), 0) << "the window scrolled";
    // The indicator mirrors the frame's own scroll bar value.
    EXPECT_EQ(frame->indicator()->value(), frame->verticalScrollBar()->value());

    // The link runs both ways: setting the indicator moves the frame's scroll bar at once, with no
    // settle() in between.
    frame->indicator()->setValue(0);
    EXPECT_EQ(frame->verticalScrollBar()->value(), 0) << "and the indicator drives it back";
}

}  // namespace
}  // namespace velbrin::view
