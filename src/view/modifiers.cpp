// Modifiers that change how a view is sized and placed.

#include <algorithm>
#include <cmath>

#include "view/nodes.h"
#include "view/painter.h"

namespace velbrin::view {

// The child sees the environment through childEnv, so a subclass can change what its child
// inherits. It is the box's only child, so every other method can use kids[0].
void WrapNode::resolve(Box& box, Resolver& r) const {
    r.addChild(box, child_, childEnv(box.env));
}

Size WrapNode::sizeThatFits(Box& box, Proposal p) const {
    return box.kids[0].measure(p);
}

// Placing and baselines both go through childFrame, so the painted text and the reported baseline
// use the same child position.
void WrapNode::place(Box& box) const {
    Box& kid = box.kids[0];
    const Rect f = childFrame(box, box.size);
    kid.origin = f.origin();
    kid.layout(f.size());
}

Rect WrapNode::childFrame(Box& box, Size size) const {
    // Default rule, centred at the child's answer: in a 100x40 box a child answering 60x20 gets
    // the frame (20, 10, 60, 20).
    const Size s = box.kids[0].measure(Proposal::of(size));
    return {(size.width - s.width) / 2, (size.height - s.height) / 2, s.width, s.height};
}

// The child's baseline at its placed size plus its y offset in the box; no value when the child
// holds no text.
std::optional<double> WrapNode::baselineThroughChild(Box& box, Size size) const {
    const Rect f = childFrame(box, size);
    auto b = box.kids[0].baseline(f.size());
    if (!b) return std::nullopt;
    return f.y + *b;
}

std::optional<double> WrapNode::firstBaseline(Box& box, Size size) const {
    return box.kids[0].baseline(size);
}

// An empty child counts as priority 0.
double WrapNode::layoutPriority() const {
    return child_.empty() ? 0 : child_.node()->layoutPriority();
}

std::optional<double> WrapNode::spacerMinLength() const {
    // Only meta wrappers pass the spacer length on, so a padded or framed spacer is laid out in a
    // stack like any other view.
    if (!meta_ || child_.empty()) return std::nullopt;
    return child_.node()->spacerMinLength();
}

void placeKid(Box& kid, const Rect& area, Alignment alignment) {
    // The kid may answer larger than the area; alignOffset then goes negative and the kid
    // overflows the area evenly or to one side.
    const Size s = kid.measure(Proposal::of(area.size()));
    kid.origin = {area.x + alignOffset(alignment.horizontal, area.width, s.width),
                  area.y + alignOffset(alignment.vertical, area.height, s.height)};
    kid.layout(s);
}

const EmptyNode& EmptyNode::instance() {
    // A function-local static: one shared instance, built on first use.
    static const EmptyNode node;
    return node;
}

namespace {

// No value stays no value, so an ideal-size question stays one; a finite value never goes below 0,
// so 10 less 16 of insets proposes 0.
std::optional<double> shrink(std::optional<double> v, double by) {
    if (!v) return v;
    return std::max(0.0, *v - by);
}

class PaddingNode final : public WrapNode {
public:
    PaddingNode(View child, Insets insets) : WrapNode(std::move(child)), insets_(insets) {}

    // With insets of 8 on each side, a width proposal of 100 offers the child 84; a child
    // answering 60 makes the padding 76 wide.
    Size sizeThatFits(Box& box, Proposal p) const override {
        const Size s =
            box.kids[0].measure({shrink(p.width, insets_.horizontal()), shrink(p.height, insets_.vertical())});
        return {s.width + insets_.horizontal(), s.height + insets_.vertical()};
    }
    std::optional<double> firstBaseline(Box& box, Size size) const override { return baselineThroughChild(box, size); }

protected:
    // The child is centred in the area left inside the insets, so a child that fills it lands
    // exactly at (leading, top).
    [[nodiscard]] Rect childFrame(Box& box, Size size) const override {
        const Size inner{std::max(0.0, size.width - insets_.horizontal()),
                         std::max(0.0, size.height - insets_.vertical())};
        const Size s = box.kids[0].measure(Proposal::of(inner));
        return {insets_.leading + (inner.width - s.width) / 2, insets_.top + (inner.height - s.height) / 2, s.width,
                s.height};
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

    // A fixed length overrides everything, and a missing proposal falls back to ideal. The clamp
    // applies min and then max, so max wins if min > max. With min 50, max 200 and a proposal of
    // 300, the child is offered 200; with no proposal and no ideal it is offered none and answers
    // its ideal.
    [[nodiscard]] std::optional<double> propose(std::optional<double> p) const {
        if (fixed) return fixed;
        std::optional<double> q = p ? p : ideal;
        if (q && min) q = std::max(*q, *min);
        if (q && max) q = std::min(*q, *max);
        return q;
    }
    // With no bounds the frame reports the child's size. With minWidth 100, a child of 40 and a
    // proposal of 300 it reports max(100, min(40, 300)) = 100. With maxWidth infinity it reports
    // min(inf, max(40, 300)) = 300. With no proposal and no ideal, the child's size is used in
    // place of q.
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

    // The child is measured at the clamped proposal, while the report uses the frame's own
    // proposal.
    Size sizeThatFits(Box& box, Proposal p) const override {
        const Size s = box.kids[0].measure(childProposal(p));
        return {h_.report(p.width, s.width), v_.report(p.height, s.height)};
    }
    std::optional<double> firstBaseline(Box& box, Size size) const override { return baselineThroughChild(box, size); }

protected:
    [[nodiscard]] Rect childFrame(Box& box, Size size) const override {
        // The child's size is found again from the box size through the same clamps, then
        // positioned by the frame's alignment rather than centred.
        const Size s = box.kids[0].measure(childProposal(Proposal::of(size)));
        return {alignOffset(alignment_.horizontal, size.width, s.width),
                alignOffset(alignment_.vertical, size.height, s.height), s.width, s.height};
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
    std::optional<double> firstBaseline(Box& box, Size size) const override { return baselineThroughChild(box, size); }

protected:
    [[nodiscard]] Rect childFrame(Box& box, Size size) const override {
        // The child answers its ideal, which may exceed the box: a 120-wide ideal in an 80-wide
        // box gets x = -20 and spills out on both sides.
        const Size s = box.kids[0].measure(adjust(Proposal::of(size)));
        return {(size.width - s.width) / 2, (size.height - s.height) / 2, s.width, s.height};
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
    // Only the priority changes; size, placement and painting are the child's.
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
        // The order matters: kids[0] is the main view and kids[1] the decoration, and both inherit
        // the box's environment unchanged.
        r.addChild(box, main_, box.env);
        r.addChild(box, decoration_, box.env);
    }
    // The decoration has no say in the size.
    Size sizeThatFits(Box& box, Proposal p) const override { return box.kids[0].measure(p); }
    void place(Box& box) const override {
        const Rect all{0, 0, box.size.width, box.size.height};
        // The decoration is proposed exactly the main view's size, then aligned inside it.
        placeKid(box.kids[0], all, Alignment::center);
        placeKid(box.kids[1], all, alignment_);
    }
    std::optional<double> firstBaseline(Box& box, Size size) const override { return box.kids[0].baseline(size); }
    [[nodiscard]] double layoutPriority() const override { return main_.empty() ? 0 : main_.node()->layoutPriority(); }
    [[nodiscard]] bool paintsReversed() const override { return behind_; }
    bool paintsLike(const Node& before, const Box&, const Box&) const override {
        const auto* o = dynamic_cast<const DecorationNode*>(&before);
        // Only the painting order is compared here; what the two children draw is compared with
        // their own boxes.
        return o && o->behind_ == behind_;
    }
    void paint(const Box& box, Painter& painter, const PaintContext& pc) const override {
        // Behind paints the decoration first, so the main view covers it; paintsReversed reports
        // the same order to others.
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
        // The offset moves only the origin after normal placement, so the reported size and the
        // siblings' positions stay unchanged.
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
    // save and restore keep the clip from reaching later siblings; the path is in the box's own
    // coordinates.
    painter.save();
    painter.clip(shape.path({0, 0, box.size.width, box.size.height}));
    box.kids[0].paint(painter, pc);
    painter.restore();
}

View Modifiers::padding(double all) const {
    return padding(Insets{all, all, all, all});
}
View Modifiers::padding(Edge edges, double amount) const {
    return padding(Insets::of(edges, amount));
}
View Modifiers::padding(Insets insets) const {
    return View(std::make_shared<PaddingNode>(asView(), insets));
}
View Modifiers::frame(const Frame& f) const {
    return View(std::make_shared<FrameNode>(asView(), f));
}
View Modifiers::frame(double width, double height, Alignment a) const {
    return frame(Frame{.width = width, .height = height, .alignment = a});
}
View Modifiers::fixedSize(bool horizontal, bool vertical) const {
    return View(std::make_shared<FixedSizeNode>(asView(), horizontal, vertical));
}
View Modifiers::layoutPriority(double priority) const {
    return View(std::make_shared<PriorityNode>(asView(), priority));
}
View Modifiers::background(const View& v, Alignment a) const {
    return View(std::make_shared<DecorationNode>(asView(), v, a, true));
}
View Modifiers::background(const Paint& p) const {
    // A paint becomes a Fill view placed behind.
    return background(Fill(p));
}
View Modifiers::overlay(const View& v, Alignment a) const {
    return View(std::make_shared<DecorationNode>(asView(), v, a, false));
}
View Modifiers::offset(double x, double y) const {
    return View(std::make_shared<OffsetNode>(asView(), x, y));
}
View Modifiers::clipShape(const Shape& s) const {
    return View(std::make_shared<ClipNode>(asView(), s));
}
View Modifiers::hidden(bool hide) const {
    // hidden(false) returns the view unwrapped. A hidden view still takes its child's size, but
    // paints nothing and ends the index walk, so its texts and controls are not indexed.
    return hide ? View(std::make_shared<HiddenNode>(asView())) : asView();
}
View Modifiers::contentShape(const Shape& s) const {
    return View(std::make_shared<ContentShapeNode>(asView(), s));
}

}  // namespace velbrin::view
