#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "view/color.h"
#include "view/geometry.h"

namespace velbrin::view {

class View;

// A vector outline in view coordinates (y grows downward).
struct Path {
    enum class Op { Move, Line, Cubic, Close };
    struct Element {
        Op op = Op::Move;
        Point to;
        Point c1;  // control points, Cubic only
        Point c2;
        bool operator==(const Element&) const = default;
    };
    std::vector<Element> elements;

    void moveTo(Point p) { elements.push_back({Op::Move, p, {}, {}}); }
    void lineTo(Point p) { elements.push_back({Op::Line, p, {}, {}}); }
    void cubicTo(Point c1, Point c2, Point p) { elements.push_back({Op::Cubic, p, c1, c2}); }
    void close() { elements.push_back({Op::Close, {}, {}, {}}); }

    void addRect(const Rect& r);
    void addEllipse(const Rect& r);
    // Corner radius clamped to half the shorter side. Continuous corners ease
    // into the straight edges instead of meeting them with a visible kink.
    void addRoundedRect(const Rect& r, double radius, bool continuous);

    [[nodiscard]] bool empty() const { return elements.empty(); }
    // Bounds of the end and control points.
    [[nodiscard]] Rect bounds() const;
    // The points the path moves and draws lines to, in order (controls left out).
    [[nodiscard]] std::vector<Point> points() const;
};

// The one tick the program draws, fitted to a rectangle and left open for the
// caller to stroke: (minX + 0.20w, midY) → (minX + 0.42w, maxY − 0.22h) → (maxX − 0.16w, minY + 0.24h).
[[nodiscard]] Path checkMarkPath(const Rect& r);

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };

struct StrokeStyle {
    double width = 1;
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Miter;
    bool operator==(const StrokeStyle&) const = default;
};

// A resolution-independent outline that fits itself to any rectangle.
class Shape {
public:
    enum class Kind { Rectangle, RoundedRectangle, Capsule, Ellipse, Circle, Custom };

    [[nodiscard]] static Shape rectangle();
    [[nodiscard]] static Shape roundedRectangle(double radius, bool continuous = true);
    [[nodiscard]] static Shape capsule();
    [[nodiscard]] static Shape ellipse();
    // The largest circle centred in the rectangle.
    [[nodiscard]] static Shape circle();
    // Any outline, made for the rectangle the shape is given when it is drawn;
    // a bar filled to a share of its track is one (it needs no measuring).
    [[nodiscard]] static Shape custom(std::function<Path(const Rect&)> make);

    [[nodiscard]] Path path(const Rect& r) const;
    // The same shape drawn inside a rectangle shrunk by d on every side.
    [[nodiscard]] Shape inset(double d) const;
    [[nodiscard]] bool contains(const Rect& r, Point p) const;
    [[nodiscard]] Kind kind() const { return kind_; }
    // Custom outlines are equal only as the same object: two lambdas cannot be compared.
    bool operator==(const Shape&) const = default;

    // As views: filled, stroked along the outline, or stroked inside the edge
    // (the outline inset by half the line width).
    [[nodiscard]] View fill(Paint paint) const;
    [[nodiscard]] View stroke(Paint paint, StrokeStyle style = {}) const;
    [[nodiscard]] View strokeBorder(Paint paint, double width = 1) const;

private:
    Kind kind_ = Kind::Rectangle;
    double radius_ = 0;
    bool continuous_ = true;
    double inset_ = 0;
    std::shared_ptr<const std::function<Path(const Rect&)>> custom_;
};

[[nodiscard]] inline Shape Rectangle() {
    return Shape::rectangle();
}
[[nodiscard]] inline Shape RoundedRectangle(double radius, bool continuous = true) {
    return Shape::roundedRectangle(radius, continuous);
}
[[nodiscard]] inline Shape Capsule() {
    return Shape::capsule();
}
[[nodiscard]] inline Shape Circle() {
    return Shape::circle();
}
[[nodiscard]] inline Shape Ellipse() {
    return Shape::ellipse();
}

}  // namespace velbrin::view
