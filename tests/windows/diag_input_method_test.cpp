// The description editor of the diagnostics window as an input method drives
// it: composing text is not the note, committed text is, and a rebuild of the
// window while composing leaves the composition alone.

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

#include "view/host.h"
#include "view/qt_view_widget.h"
#include "windows/window_view_fixture.h"

namespace velbrin::windows {
namespace {

// Something else the window shows changing while the user composes.
class Elsewhere : public async::Observable {
public:
    void bump() { set(count, count + 1); }
    int count = 0;
};

class DiagInputMethod : public testing::WindowViewTest {
protected:
    DiagInputMethod()
        : host(
              [this] {
                  (void)elsewhere.count;
                  return DiagWindowView({diag, [] {}, [](const std::string&) {}});
              },
              400),
          widget(host, view::kWhite) {
        host.watch(diag);
        host.watch(elsewhere);
        host.setShown(true);
        widget.fitToContent();
    }
    QPlainTextEdit* editor() {
        auto editors = widget.findChildren<QPlainTextEdit*>();
        return editors.size() == 1 ? editors.front() : nullptr;
    }
    static QString composing(QPlainTextEdit* e) { return e->textCursor().block().layout()->preeditAreaText(); }
    // Where the editor tells the input method its cursor is, in the window's content.
    QRect cursorInContent(QPlainTextEdit* e) {
        const QRect r = e->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        return QRect(e->mapTo(&widget, r.topLeft()), r.size());
    }
    void settle() {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            loop.runUntilIdle();
        }
    }

    Elsewhere elsewhere;
    view::ViewHost host;
    view::ViewWidget widget;
};

TEST_F(DiagInputMethod, ComposedChineseReachesTheNote) {
    QPlainTextEdit* e = editor();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_TRUE(e->inputMethodQuery(Qt::ImEnabled).toBool());
    const view::Rect frame = host.tree().editors().at(0).frame;
    const QRect box(static_cast<int>(frame.x), static_cast<int>(frame.y), static_cast<int>(frame.width),
                    static_cast<int>(frame.height));
    const QRect before = cursorInContent(e);
    EXPECT_TRUE(box.contains(before.center())) << "the candidate window opens at the editor";

    QInputMethodEvent compose(QStringLiteral("ni hao"), {});
    QApplication::sendEvent(e, &compose);
    settle();
    EXPECT_EQ(composing(e), QStringLiteral("ni hao"));
    EXPECT_EQ(diag.note(), "") << "what is being composed is not yet typed";

    elsewhere.bump();
    settle();
    ASSERT_EQ(editor(), e) << "the same editor after a rebuild";
    EXPECT_EQ(composing(e), QStringLiteral("ni hao")) << "a rebuild leaves the composition alone";

    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("你好"));
    QApplication::sendEvent(e, &commit);
    settle();
    EXPECT_EQ(composing(e), QString());
    EXPECT_EQ(diag.note(), "你好");
    EXPECT_EQ(e->toPlainText(), QStringLiteral("你好"));
    const QRect after = cursorInContent(e);
    EXPECT_GT(after.x(), before.x()) << "the cursor moved past the committed text";
    EXPECT_TRUE(box.contains(after.center()));

    // The next composition goes on after it, and a rebuild keeps both.
    QInputMethodEvent more(QStringLiteral("wen ti"), {});
    QApplication::sendEvent(e, &more);
    elsewhere.bump();
    settle();
    QInputMethodEvent done;
    done.setCommitString(QStringLiteral("问题"));
    QApplication::sendEvent(e, &done);
    settle();
    EXPECT_EQ(diag.note(), "你好问题");
}

}  // namespace
}  // namespace velbrin::windows
