#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "async/observable.h"
#include "support/async_test.h"
#include "view/tool_window.h"

namespace velbrin::view {
namespace {

// Content of a chosen height that the window watches.
class Height : public async::Observable {
public:
    double value = 120;
    void setValue(double v) { set(value, v); }
};

class ToolWindowFit : public testing::AsyncTest {
protected:
    // The window's top-level widget (the only one the test makes).
    static QWidget* shown() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->windowTitle() == "fit") return w;
        }
        return nullptr;
    }
    void settle() {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            loop.runUntilIdle();
        }
    }
};

TEST_F(ToolWindowFit, FloorThenContentThenCapKeepingTheTopEdge) {
    Height height;
    ToolWindow window({.title = "fit"}, [&height] { return Fill(kWhite).frame(400, height.value); });
    window.watch(height);
    window.show();
    QWidget* w = shown();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->height(), 200) << "first shown at the floor";
    settle();
    EXPECT_EQ(w->height(), 120) << "then fitted to the content";
    const int top = w->y();

    height.setValue(300);
    settle();
    EXPECT_EQ(w->height(), 300);
    EXPECT_EQ(w->y(), top) << "grows at the bottom";

    height.setValue(300.3);
    settle();
    EXPECT_EQ(w->height(), 300) << "within the dead band";

    const int cap = QGuiApplication::primaryScreen()->availableGeometry().height() - 60;
    height.setValue(5000);
    settle();
    EXPECT_EQ(w->height(), cap) << "no taller than the screen allows; the content scrolls";
    EXPECT_EQ(w->minimumHeight(), w->maximumHeight()) << "no resizing by hand";

    window.close();
    EXPECT_FALSE(window.isVisible());
    window.show();
    EXPECT_EQ(shown(), w) << "closing hides; the next show reuses the window";
}

}  // namespace
}  // namespace velbrin::view
