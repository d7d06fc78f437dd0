// What assistive technology and the keyboard get from a view: the items a
// tree reads as (roles, names, states, order), their identity across
// rebuilds, and the Qt side that serves them and presses their controls.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QKeyEvent>

#include "async/observable.h"
#include "support/accessible_rows.h"
#include "support/async_test.h"
#include "view/accessible.h"
#include "view/controls.h"
#include "view/host.h"
#include "view/image.h"
#include "view/qt_view_widget.h"
#include "view/text.h"
#include "view/tool_window.h"
#include "view/tree.h"

namespace velbrin::view {
namespace {

using velbrin::testing::accessibleRows;
using velbrin::testing::tabStops;

// Lays a view out at a width of 300 with no height given; the tree-level tests here share this
// proposal.
Tree build(const View& v) {
    return Tree::build(v, {300.0, std::nullopt});
}

// Every kind of item once, with what decides its name and state.
View everyKind(std::vector<std::string>& calls) {
    // Of its eighteen children, three read as nothing: the blank text, the text hidden by
    // hidden(), and the one marked Accessible hidden. The rest map one to one, in order, onto the
    // expected rows.
    return VStack({
        Text("标题"),
        Text("  "),
        Button("好", [&calls] { calls.push_back("好"); }),
        Checkbox(true, "记住我", [&calls](bool on) { calls.push_back(on ? "on" : "off"); }),
        MenuButton(Text("更多"), {MenuItem::button("关于", [] {})}),
        Button(VStack({Text("月租"), Text("按月付")}), [] {})
            .modifier(Accessible{.role = AccessibleRole::Radio, .checked = true}),
        Button("删除", [] {}).disabled(),
        Button(Symbol("xmark"), [] {}).accessibilityLabel("关闭"),
        Button(Fill(kBlack).frame(12, 12), [] {}).help("刷新一下"),
        Button(HStack({Spinner(SpinnerSize::Mini), Text("检测中…")}), [] {}),
        Text("秘密").hidden(),
        Text("·").modifier(Accessible{.hidden = true}),
        Text("未绑定").modifier(Accessible{.role = AccessibleRole::Tag}),
        Text("CPU"),
        Fill(kBlack).frame(100, 4).modifier(Accessible{.role = AccessibleRole::ProgressBar, .value = 0.426}),
        ZStack({Fill(kWhite), Text("A")}).frame(20, 20).accessibilityLabel("头像"),
        Spinner(),
        TextEditor("", "写点什么", [](std::string) {}),
    });
}

TEST(AccessibleItems, EachKindReadsWithItsRoleNameAndState) {
    std::vector<std::string> calls;
    const Tree t = build(everyKind(calls));
    // A button is named by its label text, by its child texts joined with a space, by
    // accessibilityLabel, or by help. A spinner inside a button marks it busy. The unnamed
    // progress bar takes the text just before it, and its 0.426 rounds to 43%.
    const std::vector<std::string> expected = {
        "text 标题",
        "button 好",
        "check box 记住我 [checked]",
        "menu button 更多",
        "radio button 月租 按月付 [checked]",
        "button 删除 [disabled]",
        "button 关闭",
        "button 刷新一下",
        "button 检测中… [busy]",
        "tag 未绑定",
        "text CPU",
        "progress bar CPU (43%)",
        "image 头像",
        "busy 进行中 [busy]",
        "editor 写点什么",
    };
    EXPECT_EQ(accessibleRows(t), expected);
    // Tab stops are the enabled controls alone, in tree order. The disabled 删除 and every text,
    // tag, image, bar and spinner are skipped, while the editor is included.
    EXPECT_EQ(tabStops(t), (std::vector<std::string>{"好", "记住我", "更多", "月租 按月付", "关闭", "刷新一下",
                                                     "检测中…", "写点什么"}));
}

TEST(AccessibleItems, IdentityHoldsAcrossRebuildsAndChangesAreReportedByIt) {
    // Binding drops the button and changes the text and the check box, while progress changes only
    // the bar's value, so each kind of change appears exactly once.
    auto page = [](bool bound, double progress) {
        return VStack({Text(bound ? "已绑定" : "未绑定"), when(!bound, Button("绑定", [] {})),
                       Checkbox(bound, "自动", [](bool) {}),
                       Fill(kBlack).frame(10, 4).modifier(
                           Accessible{.role = AccessibleRole::ProgressBar, .name = "进度", .value = progress})});
    };
    const auto before = accessibleItems(build(page(false, 0.1)));
    const auto after = accessibleItems(build(page(true, 0.2)));
    ASSERT_EQ(before.size(), 4u);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(before[0].id, after[0].id) << "the text keeps its slot";
    EXPECT_EQ(before[2].id, after[1].id) << "an absent conditional keeps its later siblings' slots";
    // Changes are keyed by id. The button's id is missing from after, and the text's name, the
    // check box's state and the bar's value differ. The remaining ids keep their relative order,
    // so nothing counts as reordered.
    const AccessibleChanges c = accessibleChanges(before, after);
    EXPECT_EQ(c.removed, std::vector<std::uint64_t>{before[1].id});
    EXPECT_TRUE(c.added.empty());
    EXPECT_EQ(c.renamed, std::vector<std::uint64_t>{after[0].id});
    EXPECT_EQ(c.restated, std::vector<std::uint64_t>{after[1].id});
    EXPECT_EQ(c.revalued, std::vector<std::uint64_t>{after[2].id});
    EXPECT_FALSE(c.reordered);
    EXPECT_TRUE(accessibleChanges(after, after).empty());
}

TEST(AccessibleItems, TheFocusWrapsRoundBothWays) {
    const std::vector<std::uint64_t> order{7, 8, 9};
    struct Case {
        std::uint64_t from;
        bool forward;
        std::uint64_t to;
    };
    // From 0, meaning nothing is focused, forward gives the first stop and back gives the last.
    // Moving past either end wraps round, and an id not in the order (42) acts like none.
    for (const Case& c : {Case{0, true, 7}, Case{0, false, 9}, Case{7, true, 8}, Case{9, true, 7}, Case{7, false, 9},
                          Case{42, true, 7}}) {
        EXPECT_EQ(nextFocus(order, c.from, c.forward), c.to) << c.from << (c.forward ? " forward" : " back");
    }
    // With no stops at all the answer is 0, the same no-focus value.
    EXPECT_EQ(nextFocus({}, 7, true), 0u);
}

// A state the views below read, so a press is seen in the next build.
class Counter : public async::Observable {
public:
    int presses = 0;
    bool checked = false;
    void press() { set(presses, presses + 1); }
    void setChecked(bool on) { set(checked, on); }
};

class AccessibleWidget : public velbrin::testing::AsyncTest {
protected:
    // Members are built in declaration order, so counter exists before host's root first reads it,
    // and host exists before widget wraps it. The host watches counter, is shown and rebuilt at
    // once, and the widget is sized to that content before any test runs.
    AccessibleWidget() : host([this] { return root(); }, 300), widget(host, kWhite) {
        host.watch(counter);
        host.setShown(true);
        host.rebuildNow();
        widget.fitToContent();
    }
    // Hiding the host first cancels what it runs while shown, while counter and widget still
    // exist.
    ~AccessibleWidget() override { host.setShown(false); }

    View root() {
        return VStack({Text("按了 " + std::to_string(counter.presses) + " 次"),
                       Button("按一下", [this] { counter.press(); }),
                       Checkbox(counter.checked, "记住", [this](bool on) { counter.setChecked(on); }),
                       Button("不行", [] {}).disabled(),
                       Fill(kBlack).frame(100, 4).modifier(
                           Accessible{.role = AccessibleRole::ProgressBar, .name = "进度", .value = 0.5})});
    }
    // Alternates Qt's event queue and the async loop for three rounds, so work that either side
    // posts for the other is done before the next check. The rebuild after a press is one example.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            loop.runUntilIdle();
        }
    }
    // Child i of the widget's accessible interface, in the order root lists its items: 0 the count
    // text, 1 the press button, 2 the check box, 3 the disabled button, 4 the bar.
    QAccessibleInterface* item(int i) { return QAccessible::queryAccessibleInterface(&widget)->child(i); }
    // Sends the key straight to the widget, then settles so that any action it ran, and the
    // rebuild that follows, are visible.
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QKeyEvent e(QEvent::KeyPress, k, m);
        QApplication::sendEvent(&widget, &e);
        settle();
    }

    Counter counter;
    ViewHost host;
    ViewWidget widget;
};

TEST_F(AccessibleWidget, TheWidgetsChildrenAreItsItemsWithRolesStatesValuesAndPress) {
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&widget);
    ASSERT_NE(root, nullptr);
    // Five items for five views; the VStack adds no item of its own.
    ASSERT_EQ(root->childCount(), 5);
    struct Row {
        QAccessible::Role role;
        const char* name;
        bool disabled;
        bool checked;
    };
    const Row rows[] = {{QAccessible::StaticText, "按了 0 次", false, false},
                        {QAccessible::Button, "按一下", false, false},
                        {QAccessible::CheckBox, "记住", false, false},
                        {QAccessible::Button, "不行", true, false},
                        {QAccessible::ProgressBar, "进度", false, false}};
    for (int i = 0; i < 5; ++i) {
        QAccessibleInterface* c = item(i);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->role(), rows[i].role) << i;
        EXPECT_EQ(c->text(QAccessible::Name).toStdString(), rows[i].name);
        EXPECT_EQ(c->state().disabled, rows[i].disabled) << i;
        EXPECT_EQ(c->parent(), root);
        EXPECT_EQ(root->indexOfChild(c), i);
    }
    // The bar's value of 0.5 is reported as 50, a percentage.
    ASSERT_NE(item(4)->valueInterface(), nullptr);
    EXPECT_EQ(item(4)->valueInterface()->currentValue().toInt(), 50);
    EXPECT_TRUE(item(3)->actionInterface() == nullptr || item(3)->actionInterface()->actionNames().isEmpty())
        << "a disabled button offers no action";

    QAccessibleInterface* button = item(1);
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    settle();
    EXPECT_EQ(counter.presses, 1) << "pressing runs what a click runs";
    EXPECT_EQ(item(0)->text(QAccessible::Name).toStdString(), "按了 1 次");
    // This compares pointers: the press rebuilt the tree, yet the button keeps the same interface
    // object.
    EXPECT_EQ(item(1), button) << "an unchanged item keeps its interface across the rebuild";

    // The toggle action runs the check box's callback with on set, and the rebuilt item reads as
    // checked.
    item(2)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    settle();
    EXPECT_TRUE(counter.checked);
    EXPECT_TRUE(item(2)->state().checked);
}

// Tab order here is the press button, then the check box. The disabled button is never a stop, so
// a third Tab wraps to the first.
TEST_F(AccessibleWidget, TabWalksTheEnabledControlsAndSpaceOrEnterPresses) {
    key(Qt::Key_Tab);
    // This compares with hasFocus rather than with true, so it holds whether or not the widget has
    // keyboard focus.
    EXPECT_EQ(item(1)->state().focused, widget.hasFocus());
    EXPECT_NE(widget.focusedControl(), 0u);
    key(Qt::Key_Space);
    EXPECT_EQ(counter.presses, 1);
    key(Qt::Key_Tab);
    key(Qt::Key_Return);
    EXPECT_TRUE(counter.checked) << "the second stop is the check box";
    key(Qt::Key_Tab);  // the disabled button is skipped: back to the first
    key(Qt::Key_Enter);
    EXPECT_EQ(counter.presses, 2);
    // From the first stop, Backtab wraps back to the last one, the check box, and Space unchecks
    // it.
    key(Qt::Key_Backtab);
    key(Qt::Key_Space);
    EXPECT_FALSE(counter.checked) << "Shift+Tab goes back round to the check box";
}

TEST_F(AccessibleWidget, EscapeClosesAToolWindowAndItsEditorHasTheFocusWhenItOpens) {
    // The editor is the first focusable control in this window, and it is expected to hold the
    // focus as soon as the window opens.
    ToolWindow window({.title = "keys"}, [] {
        return VStack({Text("说明"), TextEditor("", "写点什么", [](std::string) {}), Button("发送", [] {})});
    });
    window.show();
    settle();
    QWidget* top = nullptr;
    // Finds the window by its visible title among the top-level widgets, then its ViewWidget among
    // the descendants; in each loop the last match wins.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle() == "keys") top = w;
    }
    ASSERT_NE(top, nullptr);
    ViewWidget* content = nullptr;
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (auto* v = dynamic_cast<ViewWidget*>(w)) content = v;
    }
    ASSERT_NE(content, nullptr);
    // nativeEditor maps the focused control's id to the Qt widget that edits it, which must also
    // be the window's focus widget.
    QWidget* editor = content->nativeEditor(content->focusedControl());
    ASSERT_NE(editor, nullptr) << "the editor holds the focus";
    EXPECT_EQ(top->focusWidget(), editor);

    // Escape typed in the editor travels up to the window, as in any dialog.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(editor, &escape);
    settle();
    EXPECT_FALSE(window.isVisible());
}

// A notice whose countdown changes and whose second line may appear.
class Notice : public async::Observable {
public:
    int minutes = 10;
    bool warning = false;
    void setMinutes(int m) { set(minutes, m); }
    void setWarning(bool on) { set(warning, on); }
};

TEST(LiveRegions, ANoticeIsSaidWhenShownANewLineAtOnceAndItsCountdownAtMostOnceAMinute) {
    Notice notice;
    // Rebuilds the notice from the current state on each call. The live flag on the stack is what
    // makes the speaker say anything.
    auto items = [&notice] {
        return accessibleItems(build(VStack({Text("将在 " + std::to_string(notice.minutes) + " 分钟后重启"),
                                             when(notice.warning, Text("请保存你的工作")), Button("稍后", [] {})})
                                         .modifier(Accessible{.live = true})));
    };
    // One speaker sees every step, since the once-a-minute limit depends on what it said earlier.
    LiveRegionSpeaker speaker;
    const async::MonoTime t0{};
    auto at = [&](int seconds) { return t0 + std::chrono::seconds(seconds); };
    auto before = items();
    EXPECT_EQ(speaker.shown(before, at(0)), "将在 10 分钟后重启") << "its texts, not its buttons";

    struct Step {
        int second;
        int minutes;
        bool warning;
        const char* said;
    };
    // The countdown said at 0 changes at 30 but is held back; at 61, over a minute later, its new
    // value is said. A line that appears is said at its own step whatever the time.
    const Step steps[] = {
        {30, 9, false, ""},                  // within the minute: not said
        {31, 9, true, "请保存你的工作"},     // a line that appears is said at once
        {50, 9, true, ""},                   // nothing changed
        {61, 8, true, "将在 8 分钟后重启"},  // a minute on, the countdown is said again
        {62, 8, false, ""},                  // a line that goes says nothing
    };
    for (const Step& s : steps) {
        notice.setMinutes(s.minutes);
        notice.setWarning(s.warning);
        auto after = items();
        EXPECT_EQ(speaker.changed(before, after, at(s.second)), s.said) << "at " << s.second << " s";
        // Each step is compared with the build just before it, not with the first.
        before = std::move(after);
    }
    const auto quiet = accessibleItems(build(Text("将在 7 分钟后重启")));
    // A text outside any live region yields an empty string, even when first shown.
    EXPECT_EQ(LiveRegionSpeaker().shown(quiet, t0), "") << "outside a live region nothing is said";
}

}  // namespace
}  // namespace velbrin::view
