#include "view/layout.h"

#include <typeinfo>

#include "view/painter.h"
#include "view/resolve.h"

namespace velbrin::view {

void Node::resolve(Box&, Resolver&) const {}

void Node::place(Box&) const {}

bool Node::index(const Box&, TreeIndex&) const {
    return true;
}

bool Node::paintsLike(const Node& before, const Box&, const Box&) const {
    return typeid(*this) == typeid(before);
}

std::optional<double> Node::firstBaseline(Box&, Size) const {
    return std::nullopt;
}

void Node::paint(const Box& box, Painter& painter, const PaintContext& pc) const {
    for (const auto& kid : box.kids) kid.paint(painter, pc);
}

Size Box::measure(Proposal p) {
    for (int i = 0; i < cached_; ++i) {
        if (cache_[static_cast<std::size_t>(i)].proposal == p) return cache_[static_cast<std::size_t>(i)].size;
    }
    const Size s = node->sizeThatFits(*this, p);
    cache_[static_cast<std::size_t>(nextSlot_)] = {p, s};
    nextSlot_ = (nextSlot_ + 1) % static_cast<int>(cache_.size());
    if (cached_ < static_cast<int>(cache_.size())) ++cached_;
    return s;
}

bool Box::answersLike(Box& other) {
    for (int i = 0; i < cached_; ++i) {
        const Cached& c = cache_[static_cast<std::size_t>(i)];
        if (other.measure(c.proposal) != c.size) return false;
    }
    return cached_ > 0;
}

void Box::layout(Size s) {
    size = s;
    node->place(*this);
}

namespace {
// How far a box's painting may reach beyond its frame (shadows, strokes
// centred on an edge): boxes this far outside a partial repaint are skipped.
constexpr double kPaintReach = 48;

bool outside(const Rect& bounds, Size size) {
    return bounds.maxX() < -kPaintReach || bounds.maxY() < -kPaintReach || bounds.minX() > size.width + kPaintReach ||
           bounds.minY() > size.height + kPaintReach;
}
}  // namespace

void Box::paint(Painter& painter, const PaintContext& pc) const {
    const bool moved = origin.x != 0 || origin.y != 0;
    if (moved) painter.translate(origin.x, origin.y);
    // A spinner's frame repaints a few points: the rest of the tree need not draw into nothing.
    const auto bounds = painter.paintBounds();
    if (!bounds || !outside(*bounds, size)) node->paint(*this, painter, pc);
    if (moved) painter.translate(-origin.x, -origin.y);
}

double alignOffset(HAlign a, double container, double child) {
    switch (a) {
        case HAlign::Leading:
            return 0;
        case HAlign::Center:
            return (container - child) / 2;
        case HAlign::Trailing:
            return container - child;
    }
    return 0;
}

double alignOffset(VAlign a, double container, double child) {
    switch (a) {
        case VAlign::Top:
        case VAlign::FirstTextBaseline:  // only rows align baselines; elsewhere it is the top
            return 0;
        case VAlign::Center:
            return (container - child) / 2;
        case VAlign::Bottom:
            return container - child;
    }
    return 0;
}

}  // namespace velbrin::view
