// Shapes and paints as views: they take the whole proposal.

#include "view/nodes.h"
#include "view/painter.h"

namespace velbrin::view {

namespace {

// A shape's default length on an axis asked for its ideal size.
constexpr double kShapeIdeal = 10;

// Takes each axis the proposal sets as it is; an unset axis, as when asked for an ideal size, gets
// 10 points, so an empty proposal gives 10 by 10.
Size greedy(Proposal p) {
    return {p.width.value_or(kShapeIdeal), p.height.value_or(kShapeIdeal)};
}

class ShapeNode final : public Node {
public:
    enum class Mode { Fill, Stroke, Border };
    ShapeNode(Shape shape, Paint paint, Mode mode, StrokeStyle style)
        : shape_(std::move(shape)), paint_(std::move(paint)), mode_(mode), style_(style) {}

    Size sizeThatFits(Box&, Proposal p) const override { return greedy(p); }
    void paint(const Box& box, Painter& painter, const PaintContext&) const override {
        const Rect r{0, 0, box.size.width, box.size.height};
        switch (mode_) {
            case Mode::Fill:
                painter.fill(shape_.path(r), paint_);
                break;
            case Mode::Stroke:
                painter.stroke(shape_.path(r), paint_, style_);
                break;
            case Mode::Border:
                // Border mode strokes the shape inset by half the line width: for a width of 4 the
                // path is inset by 2.
                painter.stroke(shape_.inset(style_.width / 2).path(r), paint_, style_);
                break;
        }
    }

    // Matches only another ShapeNode with the same shape, paint, mode and stroke style; the two
    // boxes are not consulted.
    bool paintsLike(const Node& before, const Box&, const Box&) const override {
        const auto* o = dynamic_cast<const ShapeNode*>(&before);
        return o && o->shape_ == shape_ && o->paint_ == paint_ && o->mode_ == mode_ && o->style_ == style_;
    }

private:
    Shape shape_;
    Paint paint_;
    Mode mode_;
    StrokeStyle style_;
};

}  // namespace

// Fill keeps a default StrokeStyle, which Fill mode never reads.
View Shape::fill(Paint paint) const {
    return View(std::make_shared<ShapeNode>(*this, std::move(paint), ShapeNode::Mode::Fill, StrokeStyle{}));
}

View Shape::stroke(Paint paint, StrokeStyle style) const {
    return View(std::make_shared<ShapeNode>(*this, std::move(paint), ShapeNode::Mode::Stroke, style));
}

// The StrokeStyle is built from the width alone, its other fields left at their defaults.
View Shape::strokeBorder(Paint paint, double width) const {
    return View(std::make_shared<ShapeNode>(*this, std::move(paint), ShapeNode::Mode::Border, StrokeStyle{width}));
}

View Fill(Paint paint) {
    return Shape::rectangle().fill(std::move(paint));
}

}  // namespace velbrin::view
