// Modifiers that change what a view inherits, how it is composited, or what
// the host learns about it; none of them changes its size.

#include <algorithm>
#include <cmath>

#include "view/nodes.h"
#include "view/painter.h"

namespace velbrin::view {

void IdNode::resolve(Box& box, Resolver& r) const {
    r.addKeyedChild(box, child(), box.env, key);
}

namespace {

// Room around a layer for what its content draws outside its frame (strokes,
// small offsets); content further out is cut off.
constexpr double kLayerMargin = 8;

class OpacityNode final : public WrapNode {
public:
    OpacityNode(View child, double opacity) : WrapNode(std::move(child)), opacity_(std::clamp(opacity, 0.0, 1.0)) {}
    void paint(const Box& box, Painter& painter, const PaintContext& pc) const override {
        if (opacity_ <= 0) return;
        if (opacity_ >= 1) {
            box.kids[0].paint(painter, pc);
            return;
        }
        // Composited as a group: overlapping parts do not show through each other.
        painter.beginLayer(Rect{0, 0, box.size.width, box.size.height}.inset(-kLayerMargin), opacity_, std::nullopt);
        box.kids[0].paint(painter, pc);
        painter.endLayer();
    }

private:
    double opacity_;
};

class ShadowNode final : public WrapNode {
public:
    ShadowNode(View child, Shadow shadow) : WrapNode(std::move(child)), shadow_(shadow) {}
    void paint(const Box& box, Painter& painter, const PaintContext& pc) const override {
        const double reach = kLayerMargin + 2 * shadow_.radius + std::max(std::abs(shadow_.x), std::abs(shadow_.y));
        painter.beginLayer(Rect{0, 0, box.size.width, box.size.height}.inset(-reach), 1.0, shadow_);
        box.kids[0].paint(painter, pc);
        painter.endLayer();
    }

private:
    Shadow shadow_;
};

class EnvNode final : public WrapNode {
public:
    EnvNode(View child, std::function<void(ViewEnv&)> change)
        : WrapNode(std::move(child), true), change_(std::move(change)) {}

protected:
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

namespace mod {

View opacity(const View& v, double o) {
    return View(std::make_shared<OpacityNode>(v, o));
}
View shadow(const View& v, Shadow s) {
    return View(std::make_shared<ShadowNode>(v, s));
}
View disabled(const View& v, bool off) {
    if (!off) return v;
    return View(std::make_shared<EnvNode>(v, [](ViewEnv& e) { e.enabled = false; }));
}
View help(const View& v, std::string text) {
    return View(std::make_shared<HelpNode>(v, std::move(text)));
}
View accessibilityLabel(const View& v, std::string text) {
    return View(std::make_shared<AccessibilityNode>(v, std::move(text)));
}
View id(const View& v, std::string key) {
    return View(std::make_shared<IdNode>(v, std::move(key)));
}
View foreground(const View& v, Color c) {
    return View(std::make_shared<EnvNode>(v, [c](ViewEnv& e) { e.foreground = c; }));
}
View font(const View& v, FontSpec f) {
    return View(std::make_shared<EnvNode>(v, [f](ViewEnv& e) { e.font = f; }));
}
View underline(const View& v, bool on, std::optional<Color> color) {
    return View(std::make_shared<EnvNode>(v, [on, color](ViewEnv& e) {
        e.underline = on;
        e.underlineColor = color;
    }));
}
View task(const View& v, std::string key, TaskFn fn) {
    return View(std::make_shared<TaskNode>(v, std::move(key), std::move(fn)));
}
View lifecycle(const View& v, std::string key, Action onAppear, Action onDisappear) {
    return View(std::make_shared<LifecycleNode>(v, std::move(key), std::move(onAppear), std::move(onDisappear)));
}
View probe(const View& v, std::function<void(Rect)> record) {
    return View(std::make_shared<ProbeNode>(v, std::move(record)));
}

}  // namespace mod

}  // namespace velbrin::view
