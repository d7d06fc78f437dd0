/*
 * Plain value types for view geometry in points: sizes, points, rectangles with edge and set
 * operations, edge masks turned into insets, layout proposals and alignments. Each compares member
 * by member through defaulted equality, and every Rect operation returns a new rectangle instead
 * of changing the one it is called on.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace velbrin::view {

// One point is one logical pixel. Hosts that render at a higher density scale
// the painter; no coordinate in a view is ever rounded to device pixels.
inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct Size {
    double width = 0;
    double height = 0;
    constexpr bool operator==(const Size&) const = default;
};

struct Point {
    double x = 0;
    double y = 0;
    constexpr bool operator==(const Point&) const = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    constexpr bool operator==(const Rect&) const = default;
    [[nodiscard]] constexpr double minX() const { return x; }
    [[nodiscard]] constexpr double minY() const { return y; }
    [[nodiscard]] constexpr double maxX() const { return x + width; }
    [[nodiscard]] constexpr double maxY() const { return y + height; }
    [[nodiscard]] constexpr double midX() const { return x + width / 2; }
    [[nodiscard]] constexpr double midY() const { return y + height / 2; }
    [[nodiscard]] constexpr Size size() const { return {width, height}; }
    [[nodiscard]] constexpr Point origin() const { return {x, y}; }
    // Half-open on both axes: {0, 0, 10, 10} contains (0, 0) but not (10, 5), so rectangles that
    // only touch never both claim the same point.
    [[nodiscard]] constexpr bool contains(Point p) const {
        return p.x >= x && p.x < maxX() && p.y >= y && p.y < maxY();
    }
    [[nodiscard]] constexpr Rect inset(double d) const { return inset(d, d); }
    // Positive amounts shrink and negative ones grow; the size never drops below zero while the
    // origin still moves, so {0, 0, 10, 10}.inset(6) gives {6, 6, 0, 0}.
    [[nodiscard]] constexpr Rect inset(double dx, double dy) const {
        return {x + dx, y + dy, std::max(0.0, width - 2 * dx), std::max(0.0, height - 2 * dy)};
    }
    [[nodiscard]] constexpr Rect translated(double dx, double dy) const { return {x + dx, y + dy, width, height}; }
    // The smallest rectangle covering both, built from the smaller left and top edges; an empty
    // rectangle still pulls the result out to its position.
    [[nodiscard]] Rect united(const Rect& o) const {
        const double l = std::min(x, o.x), t = std::min(y, o.y);
        return {l, t, std::max(maxX(), o.maxX()) - l, std::max(maxY(), o.maxY()) - t};
    }
    // Disjoint rectangles give zero width or height, not a negative one: {0, 0, 10, 10} with {20,
    // 0, 5, 5} gives {20, 0, 0, 5}.
    [[nodiscard]] Rect intersected(const Rect& o) const {
        const double l = std::max(x, o.x), t = std::max(y, o.y);
        return {l, t, std::max(0.0, std::min(maxX(), o.maxX()) - l), std::max(0.0, std::min(maxY(), o.maxY()) - t)};
    }
};

// Single edges are distinct bits, and the combined values are unions of them, so they can be
// tested bit by bit as Insets::of does.
enum class Edge : unsigned {
    Top = 1,
    Leading = 2,
    Bottom = 4,
    Trailing = 8,
    Horizontal = Leading | Trailing,
    Vertical = Top | Bottom,
    All = Top | Leading | Bottom | Trailing,
};

struct Insets {
    double top = 0;
    double leading = 0;
    double bottom = 0;
    double trailing = 0;

    constexpr bool operator==(const Insets&) const = default;
    // Sets each side whose bit is present: Edge::Horizontal with 4 gives top 0, leading 4, bottom
    // 0, trailing 4.
    [[nodiscard]] static constexpr Insets of(Edge edges, double v) {
        const auto e = static_cast<unsigned>(edges);
        return {(e & 1u) ? v : 0, (e & 2u) ? v : 0, (e & 4u) ? v : 0, (e & 8u) ? v : 0};
    }
    [[nodiscard]] constexpr double horizontal() const { return leading + trailing; }
    [[nodiscard]] constexpr double vertical() const { return top + bottom; }
};

// What a parent offers a child in the layout protocol (see layout.h): no value
// asks for the ideal size, 0 for the minimum, infinity for the maximum.
struct Proposal {
    // Each axis is set or unset on its own, so a proposal can fix the width and leave the height
    // to the ideal size.
    std::optional<double> width;
    std::optional<double> height;

    constexpr bool operator==(const Proposal&) const = default;
    [[nodiscard]] static constexpr Proposal ideal() { return {}; }
    [[nodiscard]] static constexpr Proposal zero() { return {0.0, 0.0}; }
    [[nodiscard]] static constexpr Proposal infinite() { return {kInfinity, kInfinity}; }
    // Proposes exactly the given size on both axes.
    [[nodiscard]] static constexpr Proposal of(Size s) { return {s.width, s.height}; }
};

enum class Axis { Horizontal, Vertical };

enum class HAlign { Leading, Center, Trailing };
enum class VAlign { Top, Center, Bottom, FirstTextBaseline };

// Both axes default to center, so a default-built Alignment equals Alignment::center.
struct Alignment {
    HAlign horizontal = HAlign::Center;
    VAlign vertical = VAlign::Center;

    constexpr bool operator==(const Alignment&) const = default;
    static const Alignment center, leading, trailing, top, bottom, topLeading, topTrailing, bottomLeading,
        bottomTrailing;
};
inline constexpr Alignment Alignment::center{HAlign::Center, VAlign::Center};
inline constexpr Alignment Alignment::leading{HAlign::Leading, VAlign::Center};
inline constexpr Alignment Alignment::trailing{HAlign::Trailing, VAlign::Center};
inline constexpr Alignment Alignment::top{HAlign::Center, VAlign::Top};
inline constexpr Alignment Alignment::bottom{HAlign::Center, VAlign::Bottom};
inline constexpr Alignment Alignment::topLeading{HAlign::Leading, VAlign::Top};
inline constexpr Alignment Alignment::topTrailing{HAlign::Trailing, VAlign::Top};
inline constexpr Alignment Alignment::bottomLeading{HAlign::Leading, VAlign::Bottom};
inline constexpr Alignment Alignment::bottomTrailing{HAlign::Trailing, VAlign::Bottom};

}  // namespace velbrin::view
