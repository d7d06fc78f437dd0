#include "view/animation.h"

#include <algorithm>
#include <cmath>

#include "view/nodes.h"

namespace velbrin::view {

namespace {

class AnimationNode final : public WrapNode {
public:
    AnimationNode(double frameSeconds, std::function<View(double)> draw)
        : WrapNode(View()), frameSeconds_(std::max(1.0 / 60, frameSeconds)), draw_(std::move(draw)) {}

    // The content as drawn at 0 seconds gives the size, the texts and the
    // identity, the same on every rebuild: only the host's frames move it.
    void resolve(Box& box, Resolver& r) const override {
        View body = draw_ ? draw_(0) : View();
        box.keep = body.shared();
        r.addChild(box, body, box.env);
        r.animating = true;
    }

    void paint(const Box& box, Painter& painter, const PaintContext& pc) const override {
        if (!draw_) return;
        HostState state;
        state.seconds = pc.seconds;
        Resolver r(state);
        const View body = draw_(pc.seconds);  // boxes point into it: it outlives them
        Box now = r.makeRoot(body, box.env);
        (void)now.measure({box.size.width, box.size.height});
        now.layout(box.size);
        now.paint(painter, pc);
    }

    bool index(const Box& box, TreeIndex& ix) const override {
        const Rect visible = box.frame.intersected(ix.clip);
        if (visible.width > 0 && visible.height > 0) ix.animated.push_back({&box, visible, frameSeconds_});
        return true;
    }

    bool paintsLike(const Node& before, const Box&, const Box&) const override {
        const auto* o = dynamic_cast<const AnimationNode*>(&before);
        return o && o->frameSeconds_ == frameSeconds_;
    }

private:
    double frameSeconds_;
    std::function<View(double)> draw_;
};

}  // namespace

View Animation(double frameSeconds, std::function<View(double seconds)> draw) {
    return View(std::make_shared<AnimationNode>(frameSeconds, std::move(draw)));
}

double easeInOut(double t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // The curve's x(s) and y(s) for control points (0.42, 0) and (0.58, 1);
    // x is solved for s by bisection (x is increasing), then y(s) is the answer.
    auto bezier = [](double s, double p1, double p2) {
        const double u = 1 - s;
        return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
    };
    double lo = 0, hi = 1;
    for (int i = 0; i < 30; ++i) {
        const double mid = (lo + hi) / 2;
        (bezier(mid, 0.42, 0.58) < t ? lo : hi) = mid;
    }
    return bezier((lo + hi) / 2, 0.0, 1.0);
}

}  // namespace velbrin::view
