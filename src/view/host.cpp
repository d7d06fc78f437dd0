/*
 * Drives one view tree for a window system: a change of a watched object marks the host dirty and
 * posts at most one rebuild per loop turn. A rebuild calls the root function while recording
 * reads, then relayout resolves and lays out a new tree, compares it with the old one to find
 * repaint rectangles and, while shown, syncs tasks and appear or disappear handlers and arms
 * timers. Posted work and timers hold a weak handle to a shared pointer that the destructor sets
 * to null, so a callback that fires after the host is gone returns at once. Pointer input restyles
 * the pressed control and runs its menu or action on release inside it.
 */
#include "view/host.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>

#include "async/executor.h"
#include "view/painter.h"

namespace velbrin::view {

namespace {

// A null exception is reported as an unknown error, which is how guarded passes on throws of
// non-standard types.
void report(const char* what, const std::exception* e) {
    std::fprintf(stderr, "velbrin: %s failed: %s\n", what, e ? e->what() : "unknown error");
}

// Runs code of a view (actions, handlers): nothing it throws reaches the window system.
template <class F>
void guarded(const char* what, F&& f) {
    // Both handlers stop every throw here, so a failing action only prints a line to stderr.
    try {
        f();
    } catch (const std::exception& e) {
        report(what, &e);
    } catch (...) {
        report(what, nullptr);
    }
}

}  // namespace

ViewHost::ViewHost(Root root, double width)
    : root_(std::move(root)), width_(width), self_(std::make_shared<ViewHost*>(this)) {}

// Subscriptions go first so no change during teardown can call invalidate; the self handle is
// nulled before the tasks are cleared, so work already posted finds no host.
ViewHost::~ViewHost() {
    subscriptions_.clear();
    cancelTimers();
    *self_ = nullptr;
    tasks_.clear();
}

void ViewHost::watch(async::Observable& o) {
    const async::Observable* object = &o;
    subscriptions_.push_back(o.subscribeFields([this, object](const void* field) {
        // Rebuilds for objects that do not track reads, for a null field, and otherwise only when
        // the last build read that field.
        if (!object->tracksReads() || field == nullptr || reads_.read(object, field)) invalidate();
    }));
}

// A new viewport only changes which animations get frames, so it reschedules frames and does no
// layout.
void ViewHost::setViewport(std::optional<Rect> viewport) {
    if (viewport == viewport_) return;
    viewport_ = viewport;
    if (shown_) scheduleFrame();
}

void ViewHost::repaint(const Rect& r) {
    // Empty rectangles are dropped before counting, so stats and onRepaint see only areas that
    // exist.
    if (r.width <= 0 || r.height <= 0) return;
    ++stats_.repaints;
    stats_.repaintedArea += r.width * r.height;
    if (onRepaint) onRepaint(r);
}

std::vector<Tree::Animation> ViewHost::visibleAnimations() const {
    std::vector<Tree::Animation> out;
    for (const Tree::Animation& a : tree_.animations()) {
        // Each animation is clipped to the viewport; one with no area left in sight is dropped and
        // gets no frames.
        const Rect seen = viewport_ ? a.visible.intersected(*viewport_) : a.visible;
        if (seen.width > 0 && seen.height > 0) out.push_back({seen, a.every});
    }
    return out;
}

void ViewHost::setShown(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    if (shown_) {
        // A tree built just before showing (to size the window) is current:
        // start its tasks rather than building it again.
        if (dirty_) {
            rebuildNow();
        } else {
            syncTasks();
            scheduleTimers();
        }
    } else {
        // Hiding stops tasks and fires disappear handlers, and marks the host dirty so the next
        // show rebuilds instead of reusing the tree.
        stopAll();
        cancelTimers();
        dirty_ = true;
    }
}

void ViewHost::setWidth(double width) {
    if (width == width_) return;
    width_ = width;
    relayout();
}

void ViewHost::invalidate() {
    dirty_ = true;
    // Hidden hosts only mark themselves dirty, and posted_ keeps at most one rebuild queued until
    // it runs.
    if (!shown_ || posted_) return;
    posted_ = true;
    std::weak_ptr<ViewHost*> weak = self_;
    async::current().post([weak] {
        auto alive = weak.lock();
        if (!alive || !*alive) return;
        ViewHost& host = **alive;
        // Cleared before rebuilding, so a change made during the rebuild can post another one.
        host.posted_ = false;
        if (host.dirty_ && host.shown_) host.rebuildNow();
    });
}

void ViewHost::stampClock() {
    state_.now = async::now();
    state_.seconds = std::chrono::duration<double>(async::monoNow().time_since_epoch()).count();
}

void ViewHost::rebuildNow() {
    // Called during relayout, for example from a handler, it only marks the host dirty; the check
    // at the end of relayout then posts the rebuild.
    if (building_) {
        dirty_ = true;
        return;
    }
    // A root that throws leaves the last good view on screen.
    reads_.clear();
    ++stats_.builds;
    guarded("building a view", [&] {
        async::Observable::Recording recording(reads_);
        view_ = root_ ? root_() : View();
    });
    // Cleared even when the root threw, so a failing root is not retried until another change
    // invalidates the host.
    dirty_ = false;
    relayout();
}

void ViewHost::relayout() {
    building_ = true;
    stampClock();
    ++stats_.layouts;
    Tree next;
    {
        // Periodic views build their content while the tree is resolved.
        async::Observable::Recording recording(reads_);
        // The view is framed to the host width and top-aligned; the proposal fixes the width and
        // leaves the height unset, so the tree takes its ideal height.
        next = Tree::build(view_.frame({.width = width_, .alignment = Alignment::top}), {width_, std::nullopt}, state_);
    }
    const Size before = tree_.size();
    // Computed before tree_ is replaced, since the comparison needs the old tree.
    std::vector<Rect> changed = next.changedSince(tree_);
    tree_ = std::move(next);
    building_ = false;
    if (shown_) {
        syncTasks();
        scheduleTimers();
    }
    const Size s = tree_.size();
    if (s != lastSize_) {
        lastSize_ = s;
        if (onResize) onResize(s);
    }
    if (onLayout) onLayout();
    if (s != before) {
        // A size change repaints the larger of both extents, so going from 200 by 300 to 200 by
        // 250 repaints {0, 0, 200, 300} and clears the band left below.
        repaint({0, 0, std::max(s.width, before.width), std::max(s.height, before.height)});
    } else {
        for (const Rect& r : changed) repaint(r.intersected({0, 0, s.width, s.height}));
    }
    // A handler above may have changed what the view shows.
    if (dirty_ && shown_) invalidate();
}

void ViewHost::syncTasks() {
    const auto& wanted = tree_.tasks();
    for (auto it = tasks_.begin(); it != tasks_.end();) {
        // Drops running tasks whose key the new tree no longer has, then starts each wanted key
        // not already running; a task function that throws is reported and leaves no entry.
        it = wanted.count(it->first) ? std::next(it) : tasks_.erase(it);
    }
    for (const auto& entry : wanted) {
        const std::string& key = entry.first;
        const TaskFn& fn = entry.second;
        if (tasks_.count(key) || !fn) continue;
        guarded("starting a view's task", [&] { tasks_.emplace(key, async::spawn(fn())); });
    }

    // A key is live when the new tree has an appear or a disappear handler for it; keys that left
    // fire the disappear handler kept from the previous tree, and new keys fire their appear
    // handler.
    std::set<std::string> keys;
    for (const auto& [key, fn] : tree_.appearHandlers()) keys.insert(key);
    for (const auto& [key, fn] : tree_.disappearHandlers()) keys.insert(key);
    std::vector<Action> calls;
    for (const auto& key : appeared_) {
        if (keys.count(key)) continue;
        if (auto it = disappear_.find(key); it != disappear_.end() && it->second) calls.push_back(it->second);
    }
    for (const auto& key : keys) {
        if (appeared_.count(key)) continue;
        if (auto it = tree_.appearHandlers().find(key); it != tree_.appearHandlers().end() && it->second) {
            calls.push_back(it->second);
        }
    }
    appeared_ = std::move(keys);
    disappear_ = tree_.disappearHandlers();
    // Handlers run only after appeared_ and disappear_ are updated, so one that triggers a rebuild
    // sees the new set.
    for (auto& call : calls) guarded("an appear or disappear handler", call);
}

void ViewHost::stopAll() {
    tasks_.clear();
    std::vector<Action> calls;
    for (const auto& key : appeared_) {
        if (auto it = disappear_.find(key); it != disappear_.end() && it->second) calls.push_back(it->second);
    }
    appeared_.clear();
    disappear_.clear();
    for (auto& call : calls) guarded("a disappear handler", call);
}

void ViewHost::cancelTimers() {
    // exchange zeroes the stored id before the cancel call, so no stale id remains if the call
    // leads back into the host.
    if (rebuildTimer_) async::current().cancelTimer(std::exchange(rebuildTimer_, 0));
    if (frameTimer_) async::current().cancelTimer(std::exchange(frameTimer_, 0));
}

void ViewHost::scheduleTimers() {
    cancelTimers();
    std::weak_ptr<ViewHost*> weak = self_;
    if (auto after = tree_.rebuildAfter()) {
        // Waits at least 10 milliseconds, however soon the tree asks to be rebuilt.
        rebuildTimer_ = async::current().schedule(async::seconds(std::max(0.01, *after)), [weak] {
            auto alive = weak.lock();
            if (!alive || !*alive) return;
            (*alive)->rebuildTimer_ = 0;
            // A periodic view's time moved on: the same view laid out anew, not the root rebuilt.
            (*alive)->relayout();
        });
    }
    scheduleFrame();
}

void ViewHost::scheduleFrame() {
    if (frameTimer_) async::current().cancelTimer(std::exchange(frameTimer_, 0));
    std::weak_ptr<ViewHost*> weak = self_;
    const std::vector<Tree::Animation> seen = visibleAnimations();
    if (seen.empty()) return;
    // The next frame is where the soonest of them steps on: each animation
    // steps on the multiples of its own interval of the animation clock.
    const double now = std::chrono::duration<double>(async::monoNow().time_since_epoch()).count();
    // With now at 10.25 seconds, a 0.5 interval is 0.25 from its next step and a 0.2 interval 0.15
    // from its, so the wait is 0.15 and the timer fires after 150 milliseconds.
    double wait = seen.front().every;
    for (const auto& a : seen) wait = std::min(wait, a.every - std::fmod(now, a.every));
    // Timers count whole milliseconds: round up, so the frame falls past the step.
    const async::Duration delay(
        std::max<async::Duration::rep>(1, static_cast<async::Duration::rep>(std::ceil(wait * 1000))));
    frameTimer_ = async::current().schedule(delay, [weak, now] {
        auto alive = weak.lock();
        if (!alive || !*alive) return;
        ViewHost& host = **alive;
        host.frameTimer_ = 0;
        host.stampClock();
        // Only those whose step changed are repainted (a spinner among faster dots waits its turn).
        for (const auto& a : host.visibleAnimations()) {
            // Compares step numbers at the new clock and at the scheduling time: at 10.40, a 0.5
            // interval stays at step 20 and is skipped, while a 0.2 interval moves from 51 to 52
            // and is repainted.
            if (std::floor(host.state_.seconds / a.every) != std::floor(now / a.every)) host.repaint(a.visible);
        }
        if (host.shown_) host.scheduleFrame();
    });
}

void ViewHost::paint(Painter& painter, bool nativeEditors) const {
    tree_.paint(painter, {state_.seconds, nativeEditors});
}

// When the tree can redo the control in place it returns the rectangles to repaint; otherwise the
// whole tree is laid out again.
void ViewHost::restyle(std::uint64_t control) {
    // Only the control's look changes: it alone is resolved and laid out again, in place.
    if (auto changed = tree_.restyle(control, state_)) {
        ++stats_.restyles;
        for (const Rect& r : *changed) repaint(r.intersected({0, 0, tree_.size().width, tree_.size().height}));
        return;
    }
    relayout();
}

void ViewHost::pointerPressed(Point p) {
    // A press outside every control gives id 0 and is ignored, and later moves and the release are
    // ignored with it.
    pressedId_ = tree_.controlAt(p);
    if (!pressedId_) return;
    state_.pressed = pressedId_;
    restyle(pressedId_);
}

void ViewHost::pointerMoved(Point p) {
    if (!pressedId_) return;
    // Dragging out shows the unpressed look and dragging back in the pressed one; nothing is
    // redone while the state stays the same.
    const std::uint64_t want = tree_.controlContains(pressedId_, p) ? pressedId_ : 0;
    if (want == state_.pressed) return;
    state_.pressed = want;
    restyle(pressedId_);
}

void ViewHost::pointerReleased(Point p) {
    if (!pressedId_) return;
    const std::uint64_t id = std::exchange(pressedId_, 0);
    const bool inside = tree_.controlContains(id, p);
    // Copied before the tree is rebuilt: the new tree may no longer hold them.
    Action action = tree_.actionOf(id);
    std::vector<MenuItem> menu = tree_.menuOf(id);
    const auto info = tree_.control(id);
    state_.pressed = 0;
    restyle(id);
    if (!inside) return;
    // A menu takes precedence over the action, and it opens only when the host has onMenu and the
    // tree still knows the control's frame.
    if (!menu.empty()) {
        if (onMenu && info) onMenu(menu, info->frame);
    } else if (action) {
        guarded("a button's action", action);
    }
}

bool ViewHost::scrolled(Point p, double dy) {
    auto info = tree_.scrollAt(p);
    if (!info) return false;
    // Clamped to the scroll range: offset 90, maximum 100 and dy 25 give 100; already at 100, it
    // returns false so the window scrolls instead.
    const double next = std::clamp(info->offset + dy, 0.0, info->maxOffset);
    if (next == info->offset) return false;
    state_.scrollOffsets[info->id] = next;
    relayout();
    return true;
}

}  // namespace velbrin::view
