/*
 * Checks that views keep their identity across rebuilds, so native editors, the pressed button and
 * rows keep their state. A ViewHost runs a builder closure that reads observable state and
 * rebuilds when a watched object changes. The tests then compare ids, pressed state and the
 * backing Qt widgets before and after. Rows may carry explicit ids; otherwise a child's identity
 * is its slot among its siblings, and empty children still count as slots.
 */
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTextCursor>

#include <string>
#include <vector>

#include "async/observable.h"
#include "support/async_test.h"
#include "view/controls.h"
#include "view/host.h"
#include "view/inspector.h"
#include "view/qt_view_widget.h"
#include "view/text.h"

namespace velbrin::view {
namespace {

// The pointer is pressed and released at a button's centre, so the event lands on that button.
Point centre(const Rect& r) {
    return {r.midX(), r.midY()};
}

// Setting through Observable::set lets a host that watches this object rebuild. The tests toggle
// it only to force a rebuild.
class Flag : public async::Observable {
public:
    void set(bool v) { Observable::set(on, v); }
    bool on = false;
};

// What the user types lives in a state object, as a page's note does.
class Draft : public async::Observable {
public:
    void set(std::string t) { Observable::set(text, std::move(t)); }
    std::string text;
};

// The fixture provides the `loop` whose runUntilIdle lets pending rebuilds and callbacks finish
// before the checks.
class Identity : public testing::AsyncTest {};

// A notice that comes and goes above a row with an editor and a button: the
// row's editor keeps its text and cursor, and the pressed button stays pressed.
TEST_F(Identity, ARowBelowAConditionalNoticeKeepsItsEditorAndPressedButton) {
    Flag notice;
    Draft draft;
    std::vector<ButtonState> seen;
    // Records every state the button is drawn with, so seen.back() is its current look after the
    // latest rebuild.
    ButtonStyle style = [&](const View& label, ButtonState s) {
        seen.push_back(s);
        return label.padding(6);
    };
    ViewHost host(
        [&] {
            // The builder reads notice.on and draft.text on every rebuild. `when` keeps the
            // notice's slot even while it is false, so the row stays in slot 1 and keeps its
            // identity.
            return VStack(HAlign::Leading, 8,
                          {when(notice.on, Text("租期已到").padding(10)),
                           HStack(VAlign::Top, 8,
                                  {TextEditor(draft.text, "写点什么", [&](std::string t) { draft.set(std::move(t)); })
                                       .frame({.width = 200, .height = 60}),
                                   Button(
                                       Text("发送"), [] {}, style)})});
        },
        320);
    // Both objects must be watched: a change to either triggers a rebuild.
    host.watch(notice);
    host.watch(draft);
    ViewWidget widget(host, kWhite);
    host.setShown(true);

    // Exactly one native QPlainTextEdit backs the TextEditor. Later checks require that this same
    // pointer survives every rebuild.
    auto editors = widget.findChildren<QPlainTextEdit*>();
    ASSERT_EQ(editors.size(), 1);
    QPlainTextEdit* editor = editors.front();
    // Editing the native widget flows through the TextEditor callback into draft.set. runUntilIdle
    // lets that update land before draft.text is checked.
    editor->setPlainText(QStringLiteral("检查完又退回去了"));
    QTextCursor cursor = editor->textCursor();
    // Position 3 lies inside the text, so a cursor reset to either end on rebuild would show up.
    cursor.setPosition(3);
    editor->setTextCursor(cursor);
    loop.runUntilIdle();
    ASSERT_EQ(draft.text, "检查完又退回去了");

    // Copied before any rebuild, so the original id and frame can be compared after the notice
    // toggles.
    const ButtonInfo button = *inspect(host.tree()).button("发送");
    host.pointerPressed(centre(button.frame));
    ASSERT_TRUE(seen.back().pressed);

    // Starting from hidden, the sequence inserts the notice, removes it and inserts it again. This
    // covers both directions of the change above the row.
    for (bool shown : {true, false, true}) {
        notice.set(shown);
        loop.runUntilIdle();
        ASSERT_EQ(inspect(host.tree()).hasText("租期已到"), shown);
        EXPECT_EQ(host.pressed(), button.id) << "the button kept its identity, notice " << shown;
        EXPECT_TRUE(seen.back().pressed) << "and its pressed look";
        editors = widget.findChildren<QPlainTextEdit*>();
        ASSERT_EQ(editors.size(), 1);
        EXPECT_EQ(editors.front(), editor) << "the same native editor, notice " << shown;
        EXPECT_EQ(editor->toPlainText().toStdString(), "检查完又退回去了");
        EXPECT_EQ(editor->textCursor().position(), 3);
    }
    // The notice shifts the row, so the release is aimed at the button's current frame. Releasing
    // there clears the pressed look.
    const Rect moved = inspect(host.tree()).button("发送")->frame;
    host.pointerReleased(centre(moved));
    EXPECT_FALSE(seen.back().pressed);
}

// Rows of a list built from data carry `.id`: reordered, each keeps its state.
TEST_F(Identity, ReorderedRowsKeepTheirStateByTheirIds) {
    std::vector<std::string> order{"a", "b", "c"};
    std::vector<std::string> tapped;
    Flag change;
    ViewHost host(
        [&] {
            std::vector<View> rows;
            for (const auto& key : order) {
                // The id ties each row's state to its key rather than its position. Capturing key
                // by value makes each tap record its own row.
                rows.push_back(Button("备份 " + key, [&tapped, key] { tapped.push_back(key); }).id("backup-" + key));
            }
            return VStack(rows);
        },
        320);
    host.watch(change);
    host.setShown(true);

    const ButtonInfo b = *inspect(host.tree()).button("备份 b");
    host.pointerPressed(centre(b.frame));
    ASSERT_EQ(host.pressed(), b.id);

    // Row b moves from slot 1 to slot 0. Toggling `change` only forces the builder to read the new
    // order.
    order = {"b", "c", "a"};
    change.set(!change.on);
    loop.runUntilIdle();
    const ButtonInfo moved = *inspect(host.tree()).button("备份 b");
    EXPECT_NE(moved.frame, b.frame) << "the row moved";
    EXPECT_EQ(moved.id, b.id) << "and kept its identity";
    EXPECT_EQ(host.pressed(), b.id);
    // Releasing over the moved row fires b's action once, because the press followed the id and
    // not the slot.
    host.pointerReleased(centre(moved.frame));
    EXPECT_EQ(tapped, std::vector<std::string>{"b"});

    // Without ids, identity is the slot: a position among the rows.
    const auto slotOf = [](const Tree& t, const std::string& label) { return inspect(t).button(label)->id; };
    // Tree::build lays out a view directly, without a host, at width 320 with no height offered.
    Tree before = Tree::build(VStack({Button("x", [] {}), Button("y", [] {})}), {320.0, std::nullopt});
    Tree after = Tree::build(VStack({Button("y", [] {}), Button("x", [] {})}), {320.0, std::nullopt});
    // Without ids, x in slot 0 before and y in slot 0 after share an id.
    EXPECT_EQ(slotOf(before, "x"), slotOf(after, "y"));
}

// Slots count empty children, in rows, columns and layers alike.
TEST_F(Identity, AnEmptyChildKeepsItsSlotInEveryStack) {
    using Make = View (*)(std::vector<View>);
    // The casts select the overload of each stack that takes only a vector of children, matching
    // Make.
    for (Make stack : {static_cast<Make>(VStack), static_cast<Make>(HStack), static_cast<Make>(ZStack)}) {
        const auto idWith = [&](bool notice) {
            const View v = stack({when(notice, Text("提示")), Button("继续", [] {})});
            return inspect(Tree::build(v, {320.0, std::nullopt})).button("继续")->id;
        };
        // The button's id does not change whether slot 0 is empty or holds a text.
        EXPECT_EQ(idWith(false), idWith(true));
    }
}

}  // namespace
}  // namespace velbrin::view
