/*
 * Drives a ViewHost through its public calls and checks what it does: pointer presses,
 * hit-testing, disabled state, menus and help; keyed tasks and appear or disappear hooks that live
 * only while the host is shown; batched rebuilds; and what each change costs in builds, layouts,
 * restyles, repaint rectangles and timers. Each test gives the host a root lambda and a width,
 * shows it with setShown, and then reads the laid-out tree through inspect() or host.tree(). The
 * AsyncTest fixture's loop runs posted work and advances time under the test's control. Rebuilds
 * caused by watched Observables wait for runPosted or runUntilIdle.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "async/observable.h"
#include "async/sleep.h"
#include "support/async_test.h"
#include "view/animation.h"
#include "view/controls.h"
#include "view/host.h"
#include "view/inspector.h"
#include "view/text.h"

namespace velbrin::view {
namespace {

// A solid black box of the given size, which gives each control a known frame.
View block(double w, double h) {
    return Fill(kBlack).frame(w, h);
}

Point centre(const Rect& r) {
    return {r.midX(), r.midY()};
}

class HostInteraction : public testing::AsyncTest {};

TEST_F(HostInteraction, PressedLookFollowsThePointerAndReleaseInsideRunsTheActionOnce) {
    std::vector<ButtonState> seen;
    int runs = 0;
    // Records every look the host asks the style for, so seen.back() is the look currently drawn;
    // padding of 10 makes the 80 by 20 label a 100 by 40 button.
    ButtonStyle style = [&](const View& label, ButtonState s) {
        seen.push_back(s);
        return label.padding(10);
    };
    ViewHost host(
        [&] {
            return Button(
                block(80, 20), [&] { ++runs; }, style);
        },
        200);
    host.setShown(true);
    const Rect frame = inspect(host.tree()).buttons().at(0).frame;

    host.pointerPressed(centre(frame));
    EXPECT_TRUE(seen.back().pressed);
    // A point 5 past the right edge, at mid height, lies off the button. The pressed look is
    // dropped there while the press itself stays live.
    host.pointerMoved({frame.maxX() + 5, frame.midY()});
    EXPECT_FALSE(seen.back().pressed) << "dragged off the button";
    host.pointerMoved(centre(frame));
    EXPECT_TRUE(seen.back().pressed) << "back on it";
    host.pointerReleased(centre(frame));
    EXPECT_FALSE(seen.back().pressed);
    EXPECT_EQ(runs, 1);

    // A press that is released outside the frame runs nothing.
    host.pointerPressed(centre(frame));
    host.pointerReleased({frame.maxX() + 5, frame.midY()});
    EXPECT_EQ(runs, 1) << "released outside";
}

TEST_F(HostInteraction, TheHitAreaIsTheStylesShapeAndTheTopmostControlWins) {
    int below = 0, above = 0;
    // The capsule becomes the top button's hit shape; at 100 by 40, its ends are half-circles of
    // radius 20.
    ButtonStyle pill = [](const View& label, ButtonState) { return label.contentShape(Capsule()); };
    ViewHost host(
        [&] {
            // In a ZStack the later child is on top, so index 1 in buttons() is the pill.
            return ZStack({Button(block(100, 40), [&] { ++below; }), Button(
                                                                         block(100, 40), [&] { ++above; }, pill)});
        },
        200);
    host.setShown(true);
    const Rect frame = inspect(host.tree()).buttons().at(1).frame;
    const std::uint64_t top = inspect(host.tree()).buttons().at(1).id;
    const std::uint64_t bottom = inspect(host.tree()).buttons().at(0).id;
    EXPECT_EQ(host.tree().controlAt(centre(frame)), top);
    // A point 2 in from the top-left corner lies about 25.5 (the root of 18² + 18²) from the left
    // half-circle's centre, 20 in and 20 down. That is past the radius of 20, so the point misses
    // the pill and goes to the plain button below.
    EXPECT_EQ(host.tree().controlAt({frame.minX() + 2, frame.minY() + 2}), bottom) << "outside the capsule's corner";

    host.pointerPressed(centre(frame));
    host.pointerReleased(centre(frame));
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 0);
}

TEST_F(HostInteraction, DisabledReachesEveryControlInsideAndCannotBeUndoneBelow) {
    std::vector<ButtonState> seen;
    int runs = 0;
    ButtonStyle style = [&](const View& label, ButtonState s) {
        seen.push_back(s);
        return label;
    };
    ViewHost host(
        [&] {
            // disabled() on the outer stack wins over disabled(false) on the button inside it, so
            // the style sees enabled as false and the heading text is marked disabled too.
            return VStack(HAlign::Leading, 4,
                          {Text("标题"), HStack({Button(
                                                     Text("同意并继续"), [&] { ++runs; }, style)
                                                     .disabled(false)})})
                .disabled();
        },
        200);
    host.setShown(true);
    ASSERT_FALSE(seen.empty());
    EXPECT_FALSE(seen.back().enabled);
    const auto info = inspect(host.tree()).button("同意并继续");
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->enabled);
    EXPECT_FALSE(inspect(host.tree()).text("标题")->enabled);

    host.pointerPressed(centre(info->frame));
    // A disabled button never reaches the style with pressed set, and tap reports false without
    // running the action.
    EXPECT_FALSE(seen.back().pressed) << "a disabled button never looks pressed";
    host.pointerReleased(centre(info->frame));
    EXPECT_FALSE(inspect(host.tree()).tap("同意并继续"));
    EXPECT_EQ(runs, 0);
}

TEST_F(HostInteraction, AMenuButtonAsksForItsMenuUnderItself) {
    std::vector<MenuItem> shown;
    Rect anchor;
    ViewHost host(
        [&] {
            return HStack(VAlign::Center, 0,
                          {Spacer(), MenuButton(Text("关于"), {MenuItem::text("velbrin 0.1.0"), MenuItem::separator(),
                                                               MenuItem::button("检查更新", [] {})})});
        },
        200);
    // The host shows no menu itself. It hands the items and the button's frame to onMenu, which is
    // set before the press.
    host.onMenu = [&](const std::vector<MenuItem>& items, Rect r) {
        shown = items;
        anchor = r;
    };
    host.setShown(true);
    const auto info = inspect(host.tree()).button("关于");
    ASSERT_TRUE(info && info->menu);
    host.pointerPressed(centre(info->frame));
    host.pointerReleased(centre(info->frame));
    // All three items arrive, separator included, and the anchor is the button's full frame.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2].title, "检查更新");
    EXPECT_EQ(anchor, info->frame);
}

TEST_F(HostInteraction, HelpComesFromTheInnermostViewUnderThePointer) {
    ViewHost host(
        [&] {
            return VStack(HAlign::Leading, 0, {block(100, 20).help("UU 开着，可以用 UU 连这台 Mac"), block(100, 20)})
                .help("把这台 Mac 上你的账户每天备份");
        },
        200);
    host.setShown(true);
    // The 100-point column is centred in the 200-point host.
    EXPECT_EQ(host.helpAt({60, 10}), "UU 开着，可以用 UU 连这台 Mac");
    // At y 30 the point is in the second block, which has no help, so the column's help is used.
    EXPECT_EQ(host.helpAt({60, 30}), "把这台 Mac 上你的账户每天备份");
    // At x 10 no view with help is under the pointer, and the answer is empty.
    EXPECT_EQ(host.helpAt({10, 30}), "");
}

TEST_F(HostInteraction, AControlScrolledOutOfSightCannotBeHit) {
    int runs = 0;
    ViewHost host(
        [&] {
            // The 100-point block fills the 100-point scroll view, which leaves the button at y
            // 100 to 130, out of sight.
            return ScrollView(VStack(HAlign::Leading, 0, {block(50, 100), Button(block(50, 30), [&] { ++runs; })}))
                .frame(100, 100);
        },
        100);
    host.setShown(true);
    const Rect hidden = inspect(host.tree()).buttons().at(0).frame;
    // An out-of-sight button is never returned by controlAt, which gives 0 for no control.
    EXPECT_EQ(host.tree().controlAt(centre(hidden)), 0u);
    host.scrolled({10, 10}, 100);
    const Rect shown = inspect(host.tree()).buttons().at(0).frame;
    // After the scroll, the button's frame ends inside the viewport, allowing for a small rounding
    // tolerance.
    EXPECT_LT(shown.maxY(), 100.0001);
    host.pointerPressed(centre(shown));
    host.pointerReleased(centre(shown));
    EXPECT_EQ(runs, 1);
}

// ---- tasks, rebuilds and timers ----------------------------------------------

struct Flag {
    bool* destroyed;
    // Runs when poll's coroutine frame is destroyed. Since poll never returns, this is how a
    // cancelled task is seen.
    ~Flag() { *destroyed = true; }
};

// Counts a tick each time it wakes, then sleeps for 5 seconds, forever. The first tick happens at
// start, and over 12 seconds the wakes at 5 and 10 bring the count to 3.
async::Task<void> poll(int* ticks, bool* destroyed) {
    Flag flag{destroyed};
    for (;;) {
        ++*ticks;
        co_await async::sleep(5);
    }
}

class Counter : public async::Observable {
public:
    void bump() { set(value, value + 1); }
    int value = 0;
};

class HostTasks : public testing::AsyncTest {};

TEST_F(HostTasks, ATaskRunsWhileItsKeyIsInTheShownTreeAndNoLonger) {
    int ticks = 0;
    bool destroyed = false;
    bool polling = true;
    Counter state;
    ViewHost host(
        [&] {
            View page = Text("租期");
            // The key "poll" ties the task to the tree: as long as builds return it, the same task
            // keeps running.
            return polling ? page.task("poll", [&] { return poll(&ticks, &destroyed); }) : page;
        },
        300);
    host.watch(state);
    host.setShown(true);
    loop.runUntilIdle();
    EXPECT_EQ(ticks, 1) << "started when the key appeared";
    loop.advanceSeconds(12);
    EXPECT_EQ(ticks, 3);

    state.bump();  // a rebuild that keeps the key keeps the same task
    loop.runUntilIdle();
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(destroyed);

    // Dropping the key on the next build destroys the task's frame, and 30 more seconds add no
    // tick.
    polling = false;
    state.bump();
    loop.runUntilIdle();
    EXPECT_TRUE(destroyed) << "cancelled when the key left the tree";
    loop.advanceSeconds(30);
    EXPECT_EQ(ticks, 3);
}

TEST_F(HostTasks, HidingTheHostCancelsItsTasksAndShowingItStartsThemAfresh) {
    int ticks = 0;
    bool destroyed = false;
    int appeared = 0, disappeared = 0;
    ViewHost host(
        [&] {
            return Text("绑定")
                .task("bind", [&] { return poll(&ticks, &destroyed); })
                .onAppear("bind-page", [&] { ++appeared; })
                .onDisappear("bind-page", [&] { ++disappeared; });
        },
        300);
    // Building without showing starts no task and runs no appear hook.
    host.rebuildNow();
    loop.runUntilIdle();
    EXPECT_EQ(ticks, 0) << "nothing runs while the host is not shown";
    EXPECT_EQ(appeared, 0);

    host.setShown(true);
    loop.runUntilIdle();
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(appeared, 1);

    // Hiding takes effect at once, before the loop runs: the task frame is gone, the disappear
    // hook has run, and no timer is left pending.
    host.setShown(false);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(disappeared, 1);
    EXPECT_EQ(loop.pendingTimers(), 0u);

    destroyed = false;
    // Shown again, the same key starts a fresh task, and appear runs a second time.
    host.setShown(true);
    loop.runUntilIdle();
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(appeared, 2);
}

TEST_F(HostTasks, ChangesInOneTurnRebuildOnceAndAHiddenHostDoesNotRebuild) {
    Counter a, b;
    int builds = 0;
    ViewHost host(
        [&] {
            ++builds;
            return Text(std::to_string(a.value + b.value));
        },
        300);
    host.watch(a);
    host.watch(b);
    host.setShown(true);
    EXPECT_EQ(builds, 1);
    // Three bumps from two watched states in one turn give a single rebuild once posted work runs,
    // showing 2 + 1 = 3.
    a.bump();
    a.bump();
    b.bump();
    EXPECT_EQ(builds, 1) << "not inside the change";
    loop.runPosted();
    EXPECT_EQ(builds, 2);
    EXPECT_TRUE(inspect(host.tree()).hasText("3"));

    // While the host is hidden, a change builds nothing. Showing it again rebuilds at once,
    // without the loop, and shows 3 + 1 = 4.
    host.setShown(false);
    a.bump();
    loop.runUntilIdle();
    EXPECT_EQ(builds, 2);
    host.setShown(true);
    EXPECT_EQ(builds, 3);
    EXPECT_TRUE(inspect(host.tree()).hasText("4"));
}

TEST_F(HostTasks, OnlyAnimatedOrTimedViewsAskForTimers) {
    enum class Show { Still, Spinner, Countdown };
    Show show = Show::Still;
    int countdownBuilds = 0;
    Counter state;
    ViewHost host(
        [&]() -> View {
            switch (show) {
                case Show::Still:
                    return Text("已是最新版本");
                case Show::Spinner:
                    return HStack({Spinner(SpinnerSize::Mini), Text("正在检查更新…")});
                case Show::Countdown:
                    // Periodic(1, …) calls its closure once a second with the wall time, and
                    // countdownBuilds counts those calls.
                    return Periodic(1, [&](async::WallTime) {
                        ++countdownBuilds;
                        return View(Text("1:30"));
                    });
            }
            return {};
        },
        300);
    host.watch(state);
    host.setShown(true);
    loop.runUntilIdle();
    EXPECT_EQ(loop.pendingTimers(), 0u) << "an idle host runs no timer";

    show = Show::Spinner;
    state.bump();
    loop.runPosted();
    // A spinner asks for a single timer and repaints about eight times a second.
    EXPECT_EQ(loop.pendingTimers(), 1u);
    int repaints = 0;
    host.onRepaint = [&](const Rect&) { ++repaints; };
    loop.advanceSeconds(1);
    EXPECT_GE(repaints, 7) << "about eight frames a second";
    EXPECT_LE(repaints, 9);

    show = Show::Countdown;
    state.bump();
    loop.runPosted();
    const int before = countdownBuilds;
    loop.advanceSeconds(3);
    EXPECT_EQ(countdownBuilds - before, 3) << "rebuilt once a second";

    show = Show::Still;
    state.bump();
    // Going back to the still text drops the timer again.
    loop.runPosted();
    EXPECT_EQ(loop.pendingTimers(), 0u);
}

// A state object whose getters report their reads.
class Document : public async::Observable {
public:
    // trackReads makes read() record which fields a build touches, so that only changes to those
    // fields lead to a rebuild.
    Document() { trackReads(); }
    [[nodiscard]] const std::string& percent() const { return read(percent_); }
    void setPercent(std::string p) { set(percent_, std::move(p)); }
    void setChecking(bool c) { set(checking_, c); }  // a field no view reads

private:
    std::string percent_ = "12%";
    bool checking_ = false;
};

// Containment is inclusive: a rectangle equal to outer counts as inside.
bool inside(const Rect& inner, const Rect& outer) {
    return inner.minX() >= outer.minX() && inner.minY() >= outer.minY() && inner.maxX() <= outer.maxX() &&
           inner.maxY() <= outer.maxY();
}

class HostCost : public testing::AsyncTest {};

TEST_F(HostCost, OnlyAChangeOfAFieldTheBuildReadRebuildsAndOnlyWhatChangedIsRepainted) {
    Document doc;
    // A style that returns the label unchanged, so a press changes no look.
    const ButtonStyle same = [](const View& label, ButtonState) { return label; };
    ViewHost host(
        [&] {
            return VStack(HAlign::Leading, 8,
                          {Text("本机资源"), Text(doc.percent()),
                           Button(
                               Text("更多"), [] {}, same)});
        },
        300);
    host.watch(doc);
    host.setShown(true);
    std::vector<Rect> painted;
    host.onRepaint = [&](const Rect& r) { painted.push_back(r); };
    const auto builds = host.stats().builds;

    // The build never reads checking_, and percent is set to the value it already holds, so none
    // of these three calls is expected to rebuild or repaint.
    doc.setChecking(true);
    doc.setChecking(false);
    doc.setPercent("12%");
    loop.runUntilIdle();
    EXPECT_EQ(host.stats().builds, builds) << "nothing the view read changed";
    EXPECT_TRUE(painted.empty());

    const Rect heading = inspect(host.tree()).text("本机资源")->frame;
    doc.setPercent("13%");
    loop.runUntilIdle();
    EXPECT_EQ(host.stats().builds, builds + 1);
    const Rect figure = inspect(host.tree()).text("13%")->frame;
    ASSERT_FALSE(painted.empty());
    for (const Rect& r : painted) {
        // inset(-3) grows the figure's frame by 3 on every side. Each repainted rectangle must
        // stay inside it and must miss the heading entirely.
        EXPECT_TRUE(inside(r, figure.inset(-3))) << "only around the figure";
        EXPECT_EQ(r.intersected(heading).height, 0) << "the heading is not repainted";
    }

    // A press that changes no look repaints nothing, and lays nothing out.
    painted.clear();
    const Point more = centre(inspect(host.tree()).button("更多")->frame);
    const auto layouts = host.stats().layouts;
    host.pointerPressed(more);
    host.pointerReleased(more);
    EXPECT_EQ(host.stats().layouts, layouts);
    // The host's restyle count stands at two, one for the press and one for the release, with no
    // layout and no repaint, since the look never changes.
    EXPECT_EQ(host.stats().restyles, 2u);
    EXPECT_TRUE(painted.empty());
}

// A press redoes the pressed control alone, where it is: its own rectangle is
// repainted, nothing is resolved or laid out again, and the tree the host
// hit-tests is the pressed one. A look whose size differs takes a layout.
TEST_F(HostCost, APressRestylesThePressedControlInPlace) {
    struct Case {
        const char* name;
        ButtonStyle style;
        bool inPlace;
    } cases[] = {
        {"dimmed while pressed", PlainButtonStyle(), true},
        {"taller while pressed", [](const View& label, ButtonState s) { return label.padding(s.pressed ? 6 : 2); },
         false},
    };
    // Each case uses a fresh host. The dimmed style keeps the button's size, while padding of 6
    // instead of 2 makes it 8 points taller, which takes a layout.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int runs = 0, builds = 0;
        ViewHost host(
            [&] {
                ++builds;
                return VStack(HAlign::Leading, 8,
                              {Text("租期"),
                               Button(
                                   Text("续租"), [&] { ++runs; }, c.style),
                               Text("本机资源")});
            },
            300);
        host.setShown(true);
        std::vector<Rect> painted;
        host.onRepaint = [&](const Rect& r) { painted.push_back(r); };
        const Rect button = inspect(host.tree()).button("续租")->frame;
        const auto layouts = host.stats().layouts;

        host.pointerPressed(centre(button));
        // pressed() returns the id of the control held down, which matches the button's id in the
        // tree.
        EXPECT_EQ(host.pressed(), inspect(host.tree()).button("续租")->id);
        ASSERT_FALSE(painted.empty());
        if (c.inPlace) {
            EXPECT_EQ(host.stats().layouts, layouts);
            // (a dimmed look is a layer, which reaches 8 points past its frame)
            for (const Rect& r : painted) EXPECT_TRUE(inside(r, button.inset(-11))) << "only around the button";
        } else {
            EXPECT_EQ(host.stats().layouts, layouts + 1);
            EXPECT_GT(inspect(host.tree()).button("续租")->frame.height, button.height);
        }
        host.pointerReleased(centre(inspect(host.tree()).button("续租")->frame));
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(builds, 1) << "the root is never called for a press";
        EXPECT_EQ(inspect(host.tree()).button("续租")->frame, button) << "released, the first look is back";
    }
}

TEST_F(HostCost, ASpinnerRepaintsItsOwnRectangleAndOnlyWhileInSight) {
    ViewHost host(
        [] {
            // The 400-point fill pushes the spinner below the 200-point viewport, so at first it
            // needs no frames.
            return ScrollView(VStack(HAlign::Leading, 0, {Fill(kBlack).frame(100, 400), Spinner(SpinnerSize::Mini)}))
                .frame({.height = 200});
        },
        300);
    host.setShown(true);
    loop.runUntilIdle();
    EXPECT_EQ(loop.pendingTimers(), 0u) << "the spinner is scrolled out of sight";

    // Scrolling brings the spinner into sight; its animated rectangle has the mini spinner's size
    // on each side.
    host.scrolled({50, 100}, 300);
    ASSERT_EQ(host.tree().animatedRects().size(), 1u);
    const Rect spinner = host.tree().animatedRects().front();
    EXPECT_EQ(spinner.width * spinner.height, kMiniSpinner * kMiniSpinner);
    std::vector<Rect> painted;
    host.onRepaint = [&](const Rect& r) { painted.push_back(r); };
    const auto builds = host.stats().builds, layouts = host.stats().layouts;
    loop.advanceSeconds(1);
    EXPECT_GE(painted.size(), 7u) << "about eight frames a second";
    EXPECT_LE(painted.size(), 9u);
    // Every frame repaints exactly the spinner's rectangle.
    for (const Rect& r : painted) EXPECT_EQ(r, spinner);
    EXPECT_EQ(host.stats().builds, builds) << "frames neither rebuild";
    EXPECT_EQ(host.stats().layouts, layouts) << "nor lay out";

    // Narrowing the visible band to the top 50 points puts the spinner outside it again, which
    // stops both its frames and its timer.
    host.setViewport(Rect{0, 0, 300, 50});
    painted.clear();
    loop.advanceSeconds(1);
    EXPECT_TRUE(painted.empty()) << "outside the window's visible band";
    EXPECT_EQ(loop.pendingTimers(), 0u);
}

TEST_F(HostCost, AnAnimationGetsItsOwnFramesBesideASpinnersAndNoneOnceHidden) {
    ViewHost host(
        [] {
            // An animation with a 1/30-second interval draws a 33 by 7 box, and its frames are
            // scheduled apart from the spinner's.
            View dots = Animation(1.0 / 30, [](double) { return View(Fill(kBlack).frame(33, 7)); });
            return VStack(HAlign::Leading, 10, {Spinner(SpinnerSize::Mini), dots});
        },
        300);
    host.setShown(true);
    loop.runUntilIdle();
    const auto rects = host.tree().animatedRects();
    ASSERT_EQ(rects.size(), 2u);
    std::map<double, int> frames;  // repaints by the rectangle's top
    // The two rectangles have different tops, the spinner's above the dots', so counting by y
    // splits the repaints between them.
    host.onRepaint = [&](const Rect& r) { ++frames[r.y]; };
    const auto builds = host.stats().builds, layouts = host.stats().layouts;
    loop.advanceSeconds(1);
    // Over one second, about 8 spinner frames and about 30 animation frames, each within one of
    // that count.
    EXPECT_NEAR(frames[rects[0].y], 8, 1) << "the spinner: eight a second";
    EXPECT_NEAR(frames[rects[1].y], 30, 1) << "the animation: its own thirty";
    EXPECT_EQ(frames.size(), 2u) << "nothing else";
    EXPECT_EQ(host.stats().builds, builds);
    EXPECT_EQ(host.stats().layouts, layouts);

    // Hiding stops both frame sources.
    host.setShown(false);
    loop.runUntilIdle();
    EXPECT_EQ(loop.pendingTimers(), 0u) << "a hidden host asks for no frames";
}

// The timing curve starts and ends slowly, passes the middle at the middle,
// and never steps back.
TEST(EaseInOut, StartsAndEndsSlowlyAndOnlyMovesOn) {
    EXPECT_DOUBLE_EQ(easeInOut(0), 0);
    EXPECT_NEAR(easeInOut(0.5), 0.5, 1e-6);
    EXPECT_NEAR(easeInOut(1), 1, 1e-6);
    // At a tenth of the way the curve is still below 0.05, and at nine tenths it is already past
    // 0.95.
    EXPECT_LT(easeInOut(0.1), 0.05);
    EXPECT_GT(easeInOut(0.9), 0.95);
    // Sampled at 100 even steps, each value is at least the one before it.
    double last = 0;
    for (int i = 1; i <= 100; ++i) {
        const double e = easeInOut(i / 100.0);
        EXPECT_GE(e, last);
        last = e;
    }
}

TEST_F(HostCost, APeriodicViewTicksWithoutRebuildingTheRoot) {
    int roots = 0;
    ViewHost host(
        [&] {
            // roots counts calls to the root alone; the Periodic closure is called separately,
            // once a second.
            ++roots;
            return VStack(
                {Text("重启倒计时"), Periodic(1, [](async::WallTime now) {
                     return View(Text(std::to_string(
                         std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count() % 60)));
                 })});
        },
        300);
    host.setShown(true);
    std::vector<Rect> painted;
    host.onRepaint = [&](const Rect& r) { painted.push_back(r); };
    const Rect heading = inspect(host.tree()).text("重启倒计时")->frame;
    loop.advanceSeconds(3);
    EXPECT_EQ(roots, 1);
    // One layout at first, plus one per tick over three seconds, gives at least 4.
    EXPECT_GE(host.stats().layouts, 4u);
    ASSERT_FALSE(painted.empty());
    // No repainted rectangle overlaps the heading; only the ticking text is repainted.
    for (const Rect& r : painted) EXPECT_EQ(r.intersected(heading).height, 0) << "only the ticking text";
}

TEST_F(HostTasks, AThrowingViewLeavesTheLastGoodTreeAndAThrowingActionIsContained) {
    bool fail = false;
    Counter state;
    ViewHost host(
        [&]() -> View {
            // Only builds after the first one throw, so the first tree is a good one.
            if (fail) throw std::runtime_error("no status");
            return Button(Text("刷新"), [] { throw std::runtime_error("boom"); });
        },
        300);
    host.watch(state);
    host.setShown(true);
    const Rect frame = inspect(host.tree()).buttons().at(0).frame;
    host.pointerPressed(centre(frame));
    // The button's action throws on release, and the host contains it.
    EXPECT_NO_THROW(host.pointerReleased(centre(frame)));
    fail = true;
    state.bump();
    // The throwing rebuild is contained as well, and the tree still holds the last good build's
    // text.
    EXPECT_NO_THROW(loop.runPosted());
    EXPECT_TRUE(inspect(host.tree()).hasText("刷新"));
}

}  // namespace
}  // namespace velbrin::view
