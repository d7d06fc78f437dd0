/*
 * Builds vector outlines as lists of move, line, cubic and close elements, and fits Shape values
 * to rectangles. addRoundedRect draws the straight edges itself and hands each of the four corners
 * to addCorner in a corner-local frame, so one routine serves every corner. A Shape holds a kind,
 * a radius, a continuous flag, an accumulated inset and an optional shared callback. Both path and
 * contains shrink the rectangle by the inset before switching on the kind.
 */
#include "view/path.h"

#include <cmath>
#include <numbers>

namespace velbrin::view {

namespace {

// How far a continuous corner eases into its edges: the share of the radius
// added on each side, as the usual "smoothing" of squircle corners.
constexpr double kSmoothing = 0.6;

double rad(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// Maps corner-local coordinates to the path's, with x along the arriving edge and y along the
// leaving one. For the top-right corner, with in (1,0) and out (0,1), local (-p,0) becomes
// (maxX-p, minY).
struct Frame {
    Point vertex;
    Point in;   // travel direction of the edge that arrives at the corner
    Point out;  // travel direction of the edge that leaves it
    [[nodiscard]] Point map(double x, double y) const {
        return {vertex.x + x * in.x + y * out.x, vertex.y + x * in.y + y * out.y};
    }
};

// One corner in a frame where the vertex is the origin, the arriving edge runs
// along +x (so its points have x <= 0) and the leaving edge along +y. The path
// starts at (-p, 0), which the caller has already reached, and ends at (0, p).
// With smoothing 0 this is a plain quarter circle of the radius.
void addCorner(Path& path, const Frame& f, double r, double smoothing, double limit) {
    if (r <= 0) {
        path.lineTo(f.vertex);
        return;
    }
    double p = (1 + smoothing) * r;
    // When the eased span would not fit, smoothing shrinks until it does. For example, r 15 with
    // limit 20 gives p 24, so smoothing becomes 20/15 − 1 ≈ 0.33 and p becomes 20.
    if (p > limit) {
        smoothing = std::max(0.0, limit / r - 1);
        p = std::min(p, limit);
    }
    // With smoothing 0.6 a 36° circular arc is left in the middle. arcLen is each axis component
    // of its chord, √2·r·sin(half the arc), because the arc lies symmetric about the corner's
    // diagonal.
    const double arcMeasure = 90 * (1 - smoothing);
    const double arcLen = std::sin(rad(arcMeasure / 2)) * r * std::numbers::sqrt2;
    const double alpha = (90 - arcMeasure) / 2;
    const double p3p4 = r * std::tan(rad(alpha / 2));
    const double beta = 45 * smoothing;
    const double c = p3p4 * std::cos(rad(beta));
    const double d = c * std::tan(rad(beta));
    // b is chosen so that a + b + c + d + arcLen sums to p. As a result, both controls of the
    // first curve lie on y = 0 and both controls of the last curve lie on x = 0, keeping the
    // corner tangent to both edges. With smoothing 0, b, c and d are all 0 and only the arc is
    // added.
    const double b = (p - arcLen - c - d) / 3;
    const double a = 2 * b;

    const Point e1{-p + a + b + c, d};
    if (a + b + c + d > 1e-9) path.cubicTo(f.map(-p + a, 0), f.map(-p + a + b, 0), f.map(e1.x, e1.y));
    const Point e2{e1.x + arcLen, e1.y + arcLen};
    if (arcMeasure > 1e-9) {
        // The arc's centre sits at (-r, r); angles grow from the arriving edge
        // towards the leaving one.
        const double theta = rad(arcMeasure);
        const double phi1 = std::atan2(e1.y - r, e1.x + r);
        const double phi2 = phi1 + theta;
        // A cubic arc has control distance 4/3·tan(θ/4)·r along the tangents at each end, which is
        // about 0.5523·r for a 90° arc.
        const double k = 4.0 / 3.0 * std::tan(theta / 4) * r;
        const Point c1{e1.x - k * std::sin(phi1), e1.y + k * std::cos(phi1)};
        const Point c2{e2.x + k * std::sin(phi2), e2.y - k * std::cos(phi2)};
        path.cubicTo(f.map(c1.x, c1.y), f.map(c2.x, c2.y), f.map(e2.x, e2.y));
    }
    if (a + b + c + d > 1e-9) path.cubicTo(f.map(e2.x + d, e2.y + c), f.map(e2.x + d, e2.y + b + c), f.map(0, p));
}

}  // namespace

void Path::addRect(const Rect& r) {
    moveTo({r.minX(), r.minY()});
    lineTo({r.maxX(), r.minY()});
    lineTo({r.maxX(), r.maxY()});
    lineTo({r.minX(), r.maxY()});
    close();
}

void Path::addEllipse(const Rect& r) {
    // This is the factor addCorner uses for a 90° arc, 4/3·tan(22.5°). The four quarters run
    // clockwise on screen from the right-hand midpoint.
    const double k = 0.5522847498307936;
    const double rx = r.width / 2, ry = r.height / 2, cx = r.midX(), cy = r.midY();
    moveTo({cx + rx, cy});
    cubicTo({cx + rx, cy + k * ry}, {cx + k * rx, cy + ry}, {cx, cy + ry});
    cubicTo({cx - k * rx, cy + ry}, {cx - rx, cy + k * ry}, {cx - rx, cy});
    cubicTo({cx - rx, cy - k * ry}, {cx - k * rx, cy - ry}, {cx, cy - ry});
    cubicTo({cx + k * rx, cy - ry}, {cx + rx, cy - k * ry}, {cx + rx, cy});
    close();
}

// The path starts on the top edge past the top-left corner's eased span and goes clockwise. For a
// 100×40 continuous rect, radius 10 gives p 16, so the top edge runs from x 16 to 84. Radius 30 is
// clamped to 20, smoothing then falls to 0, and the short sides become half circles.
void Path::addRoundedRect(const Rect& rect, double radius, bool continuous) {
    const double limit = std::min(rect.width, rect.height) / 2;
    const double r = std::clamp(radius, 0.0, limit);
    if (r <= 0) {
        addRect(rect);
        return;
    }
    const double smoothing = continuous ? kSmoothing : 0.0;
    // This must equal the p that addCorner derives, or the edges would not meet the corners.
    const double p = std::min((1 + smoothing) * r, limit);
    moveTo({rect.minX() + p, rect.minY()});
    lineTo({rect.maxX() - p, rect.minY()});
    addCorner(*this, {{rect.maxX(), rect.minY()}, {1, 0}, {0, 1}}, r, smoothing, limit);
    lineTo({rect.maxX(), rect.maxY() - p});
    addCorner(*this, {{rect.maxX(), rect.maxY()}, {0, 1}, {-1, 0}}, r, smoothing, limit);
    lineTo({rect.minX() + p, rect.maxY()});
    addCorner(*this, {{rect.minX(), rect.maxY()}, {-1, 0}, {0, -1}}, r, smoothing, limit);
    lineTo({rect.minX(), rect.minY() + p});
    addCorner(*this, {{rect.minX(), rect.minY()}, {0, -1}, {1, 0}}, r, smoothing, limit);
    close();
}

// Control points are included, so the box can exceed the curve's ink. An empty path yields a zero
// rect at the origin.
Rect Path::bounds() const {
    bool first = true;
    double l = 0, t = 0, rr = 0, b = 0;
    auto add = [&](Point p) {
        if (first) {
            l = rr = p.x;
            t = b = p.y;
            first = false;
        } else {
            l = std::min(l, p.x);
            rr = std::max(rr, p.x);
            t = std::min(t, p.y);
            b = std::max(b, p.y);
        }
    };
    for (const auto& e : elements) {
        if (e.op == Op::Close) continue;
        add(e.to);
        if (e.op == Op::Cubic) {
            add(e.c1);
            add(e.c2);
        }
    }
    return {l, t, rr - l, b - t};
}

std::vector<Point> Path::points() const {
    std::vector<Point> out;
    for (const auto& e : elements) {
        if (e.op != Op::Close) out.push_back(e.to);
    }
    return out;
}

// The path is left unclosed so that a stroke ends at the last point.
Path checkMarkPath(const Rect& r) {
    Path p;
    const double w = r.width, h = r.height;
    p.moveTo({r.minX() + 0.20 * w, r.midY()});
    p.lineTo({r.minX() + 0.42 * w, r.maxY() - 0.22 * h});
    p.lineTo({r.maxX() - 0.16 * w, r.minY() + 0.24 * h});
    return p;
}

Shape Shape::rectangle() {
    return {};
}

Shape Shape::roundedRectangle(double radius, bool continuous) {
    Shape s;
    s.kind_ = Kind::RoundedRectangle;
    s.radius_ = radius;
    s.continuous_ = continuous;
    return s;
}

Shape Shape::capsule() {
    Shape s;
    s.kind_ = Kind::Capsule;
    return s;
}

Shape Shape::ellipse() {
    Shape s;
    s.kind_ = Kind::Ellipse;
    return s;
}

Shape Shape::circle() {
    Shape s;
    s.kind_ = Kind::Circle;
    return s;
}

// The callable is held by a shared pointer so that copies share it, which lets the defaulted
// operator== match custom shapes only when they are copies of one another.
Shape Shape::custom(std::function<Path(const Rect&)> make) {
    Shape s;
    s.kind_ = Kind::Custom;
    s.custom_ = std::make_shared<const std::function<Path(const Rect&)>>(std::move(make));
    return s;
}

Shape Shape::inset(double d) const {
    Shape s = *this;
    s.inset_ += d;
    return s;
}

Path Shape::path(const Rect& outer) const {
    const Rect r = outer.inset(inset_);
    Path p;
    switch (kind_) {
        case Kind::Rectangle:
            p.addRect(r);
            break;
        case Kind::RoundedRectangle:
            // An inset shape keeps the curve of its edge: the radius shrinks with it.
            p.addRoundedRect(r, std::max(0.0, radius_ - inset_), continuous_);
            break;
        case Kind::Capsule:
            // The ends are exact half circles because the curve is never continuous.
            p.addRoundedRect(r, std::min(r.width, r.height) / 2, false);
            break;
        case Kind::Ellipse:
            p.addEllipse(r);
            break;
        case Kind::Circle: {
            const double d = std::min(r.width, r.height);
            p.addEllipse({r.midX() - d / 2, r.midY() - d / 2, d, d});
            break;
        }
        case Kind::Custom:
            if (custom_ && *custom_) p = (*custom_)(r);
            break;
    }
    return p;
}

bool Shape::contains(const Rect& outer, Point pt) const {
    const Rect r = outer.inset(inset_);
    // A point outside the inset rectangle misses for every kind. Rectangle and Custom accept any
    // point inside it.
    if (!r.contains(pt)) return false;
    // The point is clamped into the rectangle shrunk by the radius, and its distance from that
    // clamped point is tested. Corners are always tested as circular, even for continuous shapes.
    // A radius below 0 clamps to 0 and accepts the whole rectangle.
    auto inRounded = [&](double radius) {
        const double rr = std::clamp(radius, 0.0, std::min(r.width, r.height) / 2);
        const double cx = std::clamp(pt.x, r.minX() + rr, r.maxX() - rr);
        const double cy = std::clamp(pt.y, r.minY() + rr, r.maxY() - rr);
        const double dx = pt.x - cx, dy = pt.y - cy;
        return dx * dx + dy * dy <= rr * rr;
    };
    switch (kind_) {
        case Kind::Rectangle:
        case Kind::Custom:
            return true;
        case Kind::RoundedRectangle:
            return inRounded(radius_ - inset_);
        case Kind::Capsule:
            return inRounded(std::min(r.width, r.height) / 2);
        case Kind::Ellipse: {
            const double dx = (pt.x - r.midX()) / (r.width / 2), dy = (pt.y - r.midY()) / (r.height / 2);
            return dx * dx + dy * dy <= 1;
        }
        case Kind::Circle: {
            const double rad = std::min(r.width, r.height) / 2;
            const double dx = pt.x - r.midX(), dy = pt.y - r.midY();
            return dx * dx + dy * dy <= rad * rad;
        }
    }
    return true;
}

}  // namespace velbrin::view
