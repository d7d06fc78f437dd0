#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "async/observable.h"
#include "async/spawn.h"
#include "view/controls.h"
#include "view/tree.h"
#include "view/view.h"

namespace velbrin::view {

class Painter;

// What every on-screen host shares, free of any window system: it owns one
// root view function and the objects it watches, rebuilds the tree at most
// once per loop turn after a change, runs the view's tasks while shown, tracks
// the pressed control, and asks for timers only while something animates or
// shows time. An idle host schedules nothing.
//
// Cost follows change: a build records the fields it read of the objects that
// track their reads, and only a change of one of those rebuilds; a rebuild,
// a press or a periodic view's tick repaints only the rectangles whose boxes
// paint differently; a spinner's or an animation's frame repaints only its
// visible rectangle, and no frames are asked for while none is in sight.
class ViewHost {
public:
    using Root = std::function<View()>;

    ViewHost(Root root, double width);
    ~ViewHost();
    ViewHost(const ViewHost&) = delete;
    ViewHost& operator=(const ViewHost&) = delete;

    // Rebuilds after a change of `o` (coalesced to one rebuild per turn): any
    // change, or, when `o` tracks its reads, a change of a field the last build read.
    void watch(async::Observable& o);
    // Tasks, appear handlers and rebuilds run only while the content is shown.
    void setShown(bool shown);
    [[nodiscard]] bool shown() const { return shown_; }
    void setWidth(double width);
    [[nodiscard]] double width() const { return width_; }
    // The part of the root the window shows (a scrolled window shows a band):
    // spinners and animations outside it get no frames. Unset: all of it.
    void setViewport(std::optional<Rect> viewport);

    // Asks for a rebuild on the next loop turn (or at the next show).
    void invalidate();
    // Rebuilds now (root function, resolve, layout).
    void rebuildNow();

    [[nodiscard]] const Tree& tree() const { return tree_; }
    [[nodiscard]] Size size() const { return tree_.size(); }
    void paint(Painter& painter, bool nativeEditors) const;

    // Pointer input in the root's coordinates.
    void pointerPressed(Point p);
    void pointerMoved(Point p);
    void pointerReleased(Point p);
    // A wheel over a scroll view of the tree scrolls it; returns whether one
    // moved (when none does, the window around the content scrolls instead).
    bool scrolled(Point p, double dy);
    [[nodiscard]] std::string helpAt(Point p) const { return tree_.helpAt(p); }
    [[nodiscard]] std::uint64_t pressed() const { return state_.pressed; }

    // What the host has done, for benchmarks and tests of cost.
    struct Stats {
        std::uint64_t builds = 0;    // calls of the root function
        std::uint64_t layouts = 0;   // resolve and layout passes of the whole tree
        std::uint64_t repaints = 0;  // rectangles asked to repaint
        double repaintedArea = 0;    // their area, in square points
        std::uint64_t restyles = 0;  // a pressed control's look redone in place
    };
    [[nodiscard]] const Stats& stats() const { return stats_; }

    // The window system's side. `onRepaint` is told a rectangle of the root to repaint.
    std::function<void(const Rect&)> onRepaint;
    std::function<void(Size)> onResize;
    std::function<void(const std::vector<MenuItem>&, Rect anchor)> onMenu;
    std::function<void()> onLayout;  // after every layout (native editors follow it)

private:
    void relayout();                      // the same view, new host state
    void restyle(std::uint64_t control);  // a control's pressed look, in place if it can be
    void syncTasks();
    void stopAll();
    void scheduleTimers();
    void scheduleFrame();
    void cancelTimers();
    void stampClock();
    void repaint(const Rect& r);
    [[nodiscard]] std::vector<Tree::Animation> visibleAnimations() const;

    Root root_;
    double width_;
    View view_;
    Tree tree_;
    HostState state_;
    bool shown_ = false;
    bool dirty_ = true;
    bool posted_ = false;
    bool building_ = false;
    std::uint64_t pressedId_ = 0;
    Size lastSize_{-1, -1};
    std::optional<Rect> viewport_;
    async::Observable::ReadLog reads_;
    Stats stats_;

    std::map<std::string, async::ScopedTask> tasks_;
    std::set<std::string> appeared_;
    std::map<std::string, Action> disappear_;
    std::uint64_t rebuildTimer_ = 0;
    std::uint64_t frameTimer_ = 0;

    std::shared_ptr<ViewHost*> self_;  // weak handles in posted work see the host's end
    std::vector<async::Observable::Subscription> subscriptions_;
};

}  // namespace velbrin::view
