// Modifiers that change what a view inherits, how it is composited, or what
// the host learns about it; none of them changes its size.

#include <algorithm>
#include <cmath>

#include "view/nodes.h"
#include "view/painter.h"

namespace velbrin::view {

// Passes the only child to the resolver as a keyed child under `key`, with the box's environment
// as it stands, so an id adds no environment change of its own.
void IdNode::resolve(Box& box, Resolver& r) const {
    r.addKeyedChild(box, child(), box.env, key);
}

namespace {

// Room around a layer for what its content draws outside its frame (strokes,
// small offsets); content further out is cut off.
constexpr double kLayerMargin = 8;

// The opacity is clamped once at construction, so 1.5 acts as 1 and -0.2 as 0, and all three
// methods see the clamped value.
class OpacityNode final : public WrapNode {
public:
    OpacityNode(View child, double opacity) : WrapNode(std::move(child)), opacity_(std::clamp(opacity, 0.0, 1.0)) {}
    void paint(const Box& box, Painter& painter, const PaintContext& pc) const override {
        // At zero the child is not painted at all, not merely painted invisibly.
        if (opacity_ <= 0) return;
        // Full opacity paints the child directly, with no layer, which is why groupReach reports
        // no margin at this value either.
        if (opacity_ >= 1) {
            box.kids[0].paint(painter, pc);
            return;
        }
        // Composited as a group: overlapping parts do not show through each other.
        painter.beginLayer(Rect{0, 0, box.size.width, box.size.height}.inset(-kLayerMargin), opacity_, std::nullopt);
        // The layer covers the box grown by kLayerMargin on each side, so a 100 by 40 box gets the
        // layer {-8, -8, 116, 56}.
        box.kids[0].paint(painter, pc);
        painter.endLayer();
    }
    // True only when the earlier node is also an OpacityNode with the same clamped value, so any
    // change of opacity counts as painting differently.
    bool paintsLike(const Node& before, const Box&, const Box&) const override {
        const auto* o = dynamic_cast<const OpacityNode*>(&before);
        return o && o->opacity_ == opacity_;
    }
    // Reports the margin only in the cases where paint opens a layer, that is strictly between 0
    // and 1.
    [[nodiscard]] std::optional<double> groupReach() const override {
        return opacity_ > 0 && opacity_ < 1 ? std::optional<double>(kLayerMargin) : std::nullopt;
    }

private:
    double opacity_;
};

class ShadowNode final : public WrapNode {
public:
    ShadowNode(View child, Shadow shadow) : WrapNode(std::move(child)), shadow_(shadow) {}
    void paint(const Box& box, Painter& painter, const PaintContext& pc) const override {
        // A shadow always goes through a layer at full opacity, even when its radius and offsets
        // are zero, so the layer then still reaches kLayerMargin past the box.
        painter.beginLayer(Rect{0, 0, box.size.width, box.size.height}.inset(-reach()), 1.0, shadow_);
        box.kids[0].paint(painter, pc);
        painter.endLayer();
    }
    // All four shadow fields must match; a change of any one of them counts as painting
    // differently.
    bool paintsLike(const Node& before, const Box&, const Box&) const override {
        const auto* o = dynamic_cast<const ShadowNode*>(&before);
        return o && o->shadow_.color == shadow_.color && o->shadow_.radius == shadow_.radius &&
               o->shadow_.x == shadow_.x && o->shadow_.y == shadow_.y;
    }
    [[nodiscard]] std::optional<double> groupReach() const override { return reach(); }

private:
    // The margin, twice the blur radius, and the larger offset: radius 4 with x 2 and y -6 gives 8
    // + 8 + 6 = 22 points on every side.
    [[nodiscard]] double reach() const {
        return kLayerMargin + 2 * shadow_.radius + std::max(std::abs(shadow_.x), std::abs(shadow_.y));
    }
    Shadow shadow_;
};

class EnvNode final : public WrapNode {
public:
    EnvNode(View child, std::function<void(ViewEnv&)> change)
        : WrapNode(std::move(child), true), change_(std::move(change)) {}

protected:
    // Works on a copy, so the environment the parent passes on to this node's siblings is left
    // untouched.
    [[nodiscard]] ViewEnv childEnv(const ViewEnv& env) const override {
        ViewEnv e = env;
        change_(e);
        return e;
    }

private:
    std::function<void(ViewEnv&)> change_;
};

class TaskNode final : public WrapNode {
public:
    TaskNode(View child, std::string key, TaskFn fn)
        : WrapNode(std::move(child), true), key_(std::move(key)), fn_(std::move(fn)) {}
    // Registration happens before the child is resolved, so an outer task registers before an
    // inner one under the same key; an empty fn registers nothing.
    void resolve(Box& box, Resolver& r) const override {
        if (fn_) r.tasks.emplace(key_, fn_);  // the first node with a key wins
        WrapNode::resolve(box, r);
    }

private:
    std::string key_;
    TaskFn fn_;
};

class LifecycleNode final : public WrapNode {
public:
    LifecycleNode(View child, std::string key, Action appear, Action disappear)
        : WrapNode(std::move(child), true),
          key_(std::move(key)),
          appear_(std::move(appear)),
          disappear_(std::move(disappear)) {}
    // Only non-empty handlers are registered, so onAppear and onDisappear with the same key fill
    // the two sides independently.
    void resolve(Box& box, Resolver& r) const override {
        if (appear_) r.appear.emplace(key_, appear_);
        if (disappear_) r.disappear.emplace(key_, disappear_);
        WrapNode::resolve(box, r);
    }

private:
    std::string key_;
    Action appear_;
    Action disappear_;
};

}  // namespace

View Modifiers::opacity(double o) const {
    return View(std::make_shared<OpacityNode>(asView(), o));
}
View Modifiers::shadow(Color color, double radius, double x, double y) const {
    return View(std::make_shared<ShadowNode>(asView(), Shadow{color, radius, x, y}));
}
// With `off` false no node is added at all, and the view is returned as it was.
View Modifiers::disabled(bool off) const {
    if (!off) return asView();
    return View(std::make_shared<EnvNode>(asView(), [](ViewEnv& e) { e.enabled = false; }));
}
View Modifiers::help(std::string text) const {
    return View(std::make_shared<HelpNode>(asView(), std::move(text)));
}
View Modifiers::accessibilityLabel(std::string text) const {
    return View(std::make_shared<AccessibilityNode>(asView(), std::move(text)));
}
View Modifiers::id(std::string key) const {
    return View(std::make_shared<IdNode>(asView(), std::move(key)));
}
View Modifiers::foreground(Color c) const {
    return View(std::make_shared<EnvNode>(asView(), [c](ViewEnv& e) { e.foreground = c; }));
}
View Modifiers::font(double size, Weight w, Design d) const {
    return font(FontSpec{size, w, d});
}
View Modifiers::font(FontSpec f) const {
    return View(std::make_shared<EnvNode>(asView(), [f](ViewEnv& e) { e.font = f; }));
}
// Both fields are set together: an unset color replaces any underline color inherited from further
// out.
View Modifiers::underline(bool on, std::optional<Color> color) const {
    return View(std::make_shared<EnvNode>(asView(), [on, color](ViewEnv& e) {
        e.underline = on;
        e.underlineColor = color;
    }));
}
View Modifiers::task(std::string key, TaskFn fn) const {
    return View(std::make_shared<TaskNode>(asView(), std::move(key), std::move(fn)));
}
View Modifiers::onAppear(std::string key, Action fn) const {
    return View(std::make_shared<LifecycleNode>(asView(), std::move(key), std::move(fn), Action{}));
}
View Modifiers::onDisappear(std::string key, Action fn) const {
    return View(std::make_shared<LifecycleNode>(asView(), std::move(key), Action{}, std::move(fn)));
}
View Modifiers::probe(std::function<void(Rect)> record) const {
    return View(std::make_shared<ProbeNode>(asView(), std::move(record)));
}

}  // namespace velbrin::view
