// Modifiers that change how a view is sized and placed.

#include <algorithm>
#include <cmath>

#include "view/nodes.h"
#include "view/painter.h"

namespace velbrin::view {

void WrapNode::resolve(Box& box, Resolver& r) const {
    r.addChild(box, child_, childEnv(box.env));
}

Size WrapNode::sizeThatFits(Box& box, Proposal p) const {
    return box.kids[0].measure(p);
}

void WrapNode::place(Box& box) const {
    placeKid(box.kids[0], {0, 0, box.size.width, box.size.height}, Alignment::center);
}

std::optional<double> WrapNode::firstBaseline(Box& box, Size size) const {
    return box.kids[0].baseline(size);
}

double WrapNode::layoutPriority() const {
    return child_.empty() ? 0 : child_.node()->layoutPriority();
}

std::optional<double> WrapNode::spacerMinLength() const {
    if (!meta_ || child_.empty()) return std::nullopt;
    return child_.node()->spacerMinLength();
}

void placeKid(Box& kid, const Rect& area, Alignment alignment) {
    const Size s = kid.measure(Proposal::of(area.size()));
    kid.origin = {area.x + alignOffset(alignment.horizontal, area.width, s.width),
                  area.y + alignOffset(alignment.vertical, area.height, s.height)};
    kid.layout(s);
}

const EmptyNode& EmptyNode::instance() {
    static const EmptyNode node;
    return node;
}

namespace {

std::optional<double> shrink(std::optional<double> v, double by) {
    if (!v) return v;
    return std::max(0.0, *v - by);
}

class PaddingNode final : public WrapNode {
public:
    PaddingNode(View child, Insets insets) : WrapNode(std::move(child)), insets_(insets) {}

    Size sizeThatFits(Box& box, Proposal p) const override {
        const Size s =
            box.kids[0].measure({shrink(p.width, insets_.horizontal()), shrink(p.height, insets_.vertical())});
        return {s.width + insets_.horizontal(), s.height + insets_.vertical()};
    }
    void place(Box& box) const override {
        placeKid(box.kids[0],
                 {insets_.leading, insets_.top, std::max(0.0, box.size.width - insets_.horizontal()),
                  std::max(0.0, box.size.height - insets_.vertical())},
                 Alignment::center);
    }
    std::optional<double> firstBaseline(Box& box, Size size) const override {
        Box& kid = box.kids[0];
        const Size inner{std::max(0.0, size.width - insets_.horizontal()),
                         std::max(0.0, size.height - insets_.vertical())};
        const Size s = kid.measure(Proposal::of(inner));
        auto b = kid.baseline(s);
        if (!b) return std::nullopt;
        return insets_.top + (inner.height - s.height) / 2 + *b;
    }

private:
    Insets insets_;
};

// One axis of a frame.
struct FrameAxis {
    std::optional<double> fixed;
    std::optional<double> min;
    std::optional<double> ideal;
    std::optional<double> max;

    [[nodiscard]] std::optional<double> propose(std::optional<double> p) const {
        if (fixed) return fixed;
        std::optional<double> q = p ? p : ideal;
        if (q && min) q = std::max(*q, *min);
        if (q && max) q = std::min(*q, *max);
        return q;
    }
    [[nodiscard]] double report(std::optional<double> p, double child) const {
        if (fixed) return *fixed;
        if (!min && !max) return child;
        const std::optional<double> q = p ? p : ideal;
        double r = child;
        if (min) r = std::max(*min, q ? std::min(r, *q) : r);
        if (max) r = std::min(*max, q ? std::max(r, *q) : r);
        return r;
    }
};

class FrameNode final : public WrapNode {
public:
    FrameNode(View child, const Frame& f)
        : WrapNode(std::move(child)),
          h_{f.width, f.minWidth, f.idealWidth, f.maxWidth},
          v_{f.height, f.minHeight, f.idealHeight, f.maxHeight},
          alignment_(f.alignment) {}

    Size sizeThatFits(Box& box, Proposal p) const override {
        const Size s = box.kids[0].measure(childProposal(p));
        return {h_.report(p.width, s.width), v_.report(p.height, s.height)};
    }
    void place(Box& box) const override {
        Box& kid = box.kids[0];
        const Size s = kid.measure(childProposal(Proposal::of(box.size)));
        kid.origin = {alignOffset(alignment_.horizontal, box.size.width, s.width),
                      alignOffset(alignment_.vertical, box.size.height, s.height)};
        kid.layout(s);
    }
    std::optional<double> firstBaseline(Box& box, Size size) const override {
        Box& kid = box.kids[0];
        const Size s = kid.measure(childProposal(Proposal::of(size)));
        auto b = kid.baseline(s);
        if (!b) return std::nullopt;
        return alignOffset(alignment_.vertical, size.height, s.height) + *b;
    }

private:
    [[nodiscard]] Proposal childProposal(Proposal p) const { return {h_.propose(p.width), v_.propose(p.height)}; }

    FrameAxis h_;
    FrameAxis v_;
    Alignment alignment_;
};

class FixedSizeNode final : public WrapNode {
public:
    FixedSizeNode(View child, bool horizontal, bool vertical)
        : WrapNode(std::move(child)), horizontal_(horizontal), vertical_(vertical) {}

    Size sizeThatFits(Box& box, Proposal p) const override { return box.kids[0].measure(adjust(p)); }
    void place(Box& box) const override {
        Box& kid = box.kids[0];
        const Size s = kid.measure(adjust(Proposal::of(box.size)));
        kid.origin = {(box.size.width - s.width) / 2, (box.size.height - s.height) / 2};
        kid.layout(s);
    }
    std::optional<double> firstBaseline(Box& box, Size size) const override {
        Box& kid = box.kids[0];
        const Size s = kid.measure(adjust(Proposal::of(size)));
        auto b = kid.baseline(s);
        if (!b) return std::nullopt;
        return (size.height - s.height) / 2 + *b;
    }

private:
    [[nodiscard]] Proposal adjust(Proposal p) const {
        if (horizontal_) p.width.reset();
        if (vertical_) p.height.reset();
        return p;
    }
    bool horizontal_;
    bool vertical_;
};

class PriorityNode final : public WrapNode {
public:
    PriorityNode(View child, double priority) : WrapNode(std::move(child)), priority_(priority) {}
    [[nodiscard]] double layoutPriority() const override { return priority_; }

private:
    double priority_;
};

// Background (behind) or overlay (in front): the decoration takes the main view's size.
class DecorationNode final : public Node {
public:
    DecorationNode(View main, View decoration, Alignment alignment, bool behind)
        : main_(std::move(main)), decoration_(std::move(decoration)), alignment_(alignment), behind_(behind) {}

    void resolve(Box& box, Resolver& r) const override {
        r.addChild(box, main_, box.env);
        r.addChild(box, decoration_, box.env);
    }
    Size sizeThatFits(Box& box, Proposal p) const override { return box.kids[0].measure(p); }
    void place(Box& box) const override {
        const Rect all{0, 0, box.size.width, box.size.height};
        placeKid(box.kids[0], all, Alignment::center);
        placeKid(box.kids[1], all, alignment_);
    }
    std::optional<double> firstBaseline(Box& box, Size size) const override { return box.kids[0].baseline(size); }
    [[nodiscard]] double layoutPriority() const override { return main_.empty() ? 0 : main_.node()->layoutPriority(); }
    [[nodiscard]] bool paintsReversed() const override { return behind_; }
    void paint(const Box& box, Painter& painter, const PaintContext& pc) const override {
        if (behind_) {
            box.kids[1].paint(painter, pc);
            box.kids[0].paint(painter, pc);
        } else {
            box.kids[0].paint(painter, pc);
            box.kids[1].paint(painter, pc);
        }
    }

private:
    View main_;
    View decoration_;
    Alignment alignment_;
    bool behind_;
};

class OffsetNode final : public WrapNode {
public:
    OffsetNode(View child, double x, double y) : WrapNode(std::move(child)), x_(x), y_(y) {}
    void place(Box& box) const override {
        WrapNode::place(box);
        box.kids[0].origin.x += x_;
        box.kids[0].origin.y += y_;
    }

private:
    double x_;
    double y_;
};

}  // namespace

void ClipNode::paint(const Box& box, Painter& painter, const PaintContext& pc) const {
    painter.save();
    painter.clip(shape.path({0, 0, box.size.width, box.size.height}));
    box.kids[0].paint(painter, pc);
    painter.restore();
}

namespace mod {

View padding(const View& v, Insets insets) {
    return View(std::make_shared<PaddingNode>(v, insets));
}
View frame(const View& v, const Frame& f) {
    return View(std::make_shared<FrameNode>(v, f));
}
View fixedSize(const View& v, bool horizontal, bool vertical) {
    return View(std::make_shared<FixedSizeNode>(v, horizontal, vertical));
}
View layoutPriority(const View& v, double priority) {
    return View(std::make_shared<PriorityNode>(v, priority));
}
View background(const View& v, const View& decoration, Alignment a, bool behind) {
    return View(std::make_shared<DecorationNode>(v, decoration, a, behind));
}
View offset(const View& v, double x, double y) {
    return View(std::make_shared<OffsetNode>(v, x, y));
}
View clipShape(const View& v, const Shape& s) {
    return View(std::make_shared<ClipNode>(v, s));
}
View hidden(const View& v, bool hide) {
    return hide ? View(std::make_shared<HiddenNode>(v)) : v;
}
View contentShape(const View& v, const Shape& s) {
    return View(std::make_shared<ContentShapeNode>(v, s));
}

}  // namespace mod

}  // namespace velbrin::view
