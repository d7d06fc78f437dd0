// Stacks: one implementation for rows and columns (see the protocol in layout.h).

#include <algorithm>
#include <cmath>
#include <numeric>

#include "view/nodes.h"

namespace velbrin::view {

namespace {

// Where a child sits across the stack's axis. Baseline comes only from VAlign, so only rows align
// on text baselines.
enum class Cross { Start, Center, End, Baseline };

Cross crossOf(HAlign a) {
    switch (a) {
        case HAlign::Leading:
            return Cross::Start;
        case HAlign::Center:
            return Cross::Center;
        case HAlign::Trailing:
            return Cross::End;
    }
    // Reached only for a value outside the enum; it falls back to centring.
    return Cross::Center;
}

Cross crossOf(VAlign a) {
    switch (a) {
        case VAlign::Top:
            return Cross::Start;
        case VAlign::Center:
            return Cross::Center;
        case VAlign::Bottom:
            return Cross::End;
        case VAlign::FirstTextBaseline:
            return Cross::Baseline;
    }
    return Cross::Center;
}

// One node for both axes: every width-or-height choice goes through mainOf, crossOf, make and
// propose, so the arithmetic below reads the same for rows and columns.
class StackNode final : public Node {
public:
    StackNode(Axis axis, Cross cross, double spacing, std::vector<View> children)
        : axis_(axis), cross_(cross), spacing_(spacing), children_(std::move(children)) {}

    void resolve(Box& box, Resolver& r) const override {
        box.kids.reserve(children_.size());
        // Empty children take no room, but keep their slots: identity is by declaration.
        for (std::size_t i = 0; i < children_.size(); ++i) {
            // Only non-empty children become kids, so box.kids can be shorter than children_ and
            // every later loop indexes kids, not children_.
            if (!children_[i].empty()) r.addChild(box, children_[i], box.env, i);
        }
    }

    Size sizeThatFits(Box& box, Proposal p) const override {
        const auto sizes = distribute(box, p);
        if (sizes.empty()) return {};
        // Spacing counts only between kids: three kids of 20, 30 and 10 with spacing 8 give a main
        // length of 60 + 16 = 76.
        double main = spacing_ * static_cast<double>(sizes.size() - 1);
        for (const auto& s : sizes) main += mainOf(s);
        double cross = 0;
        // With baseline alignment the height is the tallest part above any baseline plus the
        // deepest part below: kids of height 20 (baseline 15) and 30 (baseline 10) give 15 +
        // max(5, 20) = 35.
        if (cross_ == Cross::Baseline) {
            double above = 0, below = 0;
            for (std::size_t i = 0; i < sizes.size(); ++i) {
                const double b = box.kids[i].baselineOrBottom(sizes[i]);
                above = std::max(above, b);
                below = std::max(below, sizes[i].height - b);
            }
            cross = above + below;
        } else {
            for (const auto& s : sizes) cross = std::max(cross, crossOf(s));
        }
        return make(main, cross);
    }

    void place(Box& box) const override {
        // Sizes are shared out again with the box's final size as the proposal; place does not
        // reuse the sizes from measuring.
        const auto sizes = distribute(box, Proposal::of(box.size));
        const double crossSpace = crossOf(box.size);
        double above = 0;
        std::vector<double> baselines;
        if (cross_ == Cross::Baseline) {
            for (std::size_t i = 0; i < sizes.size(); ++i) {
                baselines.push_back(box.kids[i].baselineOrBottom(sizes[i]));
                above = std::max(above, baselines.back());
            }
        }
        double pos = 0;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            Box& kid = box.kids[i];
            const Size s = sizes[i];
            double c = 0;
            switch (cross_) {
                case Cross::Start:
                    break;
                case Cross::Center:
                    // Centred in the cross space: a 10-high kid in a 40-high row starts at 15.
                    c = (crossSpace - crossOf(s)) / 2;
                    break;
                case Cross::End:
                    c = crossSpace - crossOf(s);
                    break;
                case Cross::Baseline:
                    // Shifts each kid down so its baseline lands at `above`, the deepest baseline
                    // among the kids, the same offset sizeThatFits counted.
                    c = above - baselines[i];
                    break;
            }
            kid.origin = axis_ == Axis::Horizontal ? Point{pos, c} : Point{c, pos};
            kid.layout(s);
            pos += mainOf(s) + spacing_;
        }
    }

    std::optional<double> firstBaseline(Box& box, Size size) const override {
        if (box.kids.empty()) return std::nullopt;
        const auto sizes = distribute(box, Proposal::of(size));
        // A column's first baseline is its first kid's, placed at the top.
        if (axis_ == Axis::Vertical) return box.kids[0].baselineOrBottom(sizes[0]);
        if (cross_ == Cross::Baseline) {
            double above = 0;
            for (std::size_t i = 0; i < sizes.size(); ++i)
                above = std::max(above, box.kids[i].baselineOrBottom(sizes[i]));
            return above;
        }
        double c = 0;
        // Only rows reach here, so height is the cross axis and the first kid's baseline is offset
        // by where Center or End puts it; Start leaves it at 0.
        if (cross_ == Cross::Center) c = (size.height - sizes[0].height) / 2;
        if (cross_ == Cross::End) c = size.height - sizes[0].height;
        return c + box.kids[0].baselineOrBottom(sizes[0]);
    }

private:
    [[nodiscard]] double mainOf(Size s) const { return axis_ == Axis::Horizontal ? s.width : s.height; }
    [[nodiscard]] double crossOf(Size s) const { return axis_ == Axis::Horizontal ? s.height : s.width; }
    [[nodiscard]] std::optional<double> mainOf(Proposal p) const {
        return axis_ == Axis::Horizontal ? p.width : p.height;
    }
    [[nodiscard]] std::optional<double> crossOf(Proposal p) const {
        return axis_ == Axis::Horizontal ? p.height : p.width;
    }
    [[nodiscard]] Size make(double main, double cross) const {
        return axis_ == Axis::Horizontal ? Size{main, cross} : Size{cross, main};
    }
    [[nodiscard]] Proposal propose(std::optional<double> main, std::optional<double> cross) const {
        return axis_ == Axis::Horizontal ? Proposal{main, cross} : Proposal{cross, main};
    }

    // The size each child takes for the stack's proposal.
    [[nodiscard]] std::vector<Size> distribute(Box& box, Proposal p) const {
        const std::size_t n = box.kids.size();
        std::vector<Size> sizes(n);
        if (n == 0) return sizes;
        const auto mainP = mainOf(p);
        const auto crossP = crossOf(p);

        // With no main-axis proposal, as when asked for an ideal size, each spacer takes just its
        // minimum with zero cross size and every other kid its own ideal main length.
        if (!mainP) {
            for (std::size_t i = 0; i < n; ++i) {
                if (auto min = box.kids[i].node->spacerMinLength()) {
                    sizes[i] = make(*min, 0);
                } else {
                    sizes[i] = box.kids[i].measure(propose(std::nullopt, crossP));
                }
            }
            return sizes;
        }

        struct Item {
            std::size_t index;
            double priority;
            double flexibility;
            double minimum;
        };
        std::vector<Item> items;
        items.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            Box& kid = box.kids[i];
            if (auto min = kid.node->spacerMinLength()) {
                items.push_back({i, kid.node->layoutPriority(), kInfinity, *min});
                continue;
            }
            // Each kid is measured at zero and at infinite main length: the first is its minimum,
            // the gap to the second its flexibility. Spacers skip this with infinite flexibility,
            // so they sort after the rest of their priority group.
            const double lo = mainOf(kid.measure(propose(0.0, crossP)));
            const double hi = mainOf(kid.measure(propose(kInfinity, crossP)));
            items.push_back({i, kid.node->layoutPriority(), hi - lo, lo});
        }
        // Higher priority is served first; within a priority the least flexible goes first, and
        // the stable sort keeps declaration order among equals.
        std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            if (a.priority != b.priority) return a.priority > b.priority;
            return a.flexibility < b.flexibility;
        });

        // The budget is the proposal minus all spacing, never below zero: 200 points for three
        // kids with spacing 8 leaves 184.
        double remaining = std::max(0.0, *mainP - spacing_ * static_cast<double>(n - 1));
        std::size_t g = 0;
        while (g < items.size()) {
            std::size_t end = g;
            while (end < items.size() && items[end].priority == items[g].priority) ++end;
            double reserve = 0;
            // Lower-priority groups keep their minimums out of this group's share, so a
            // high-priority kid cannot squeeze them below their minimum length.
            for (std::size_t j = end; j < items.size(); ++j) reserve += items[j].minimum;
            // An infinite budget stays infinite, and every offer made from it is infinite too.
            double groupLeft = std::isinf(remaining) ? remaining : std::max(0.0, remaining - reserve);
            // Spacers, served last, keep their minimum and do not count when the
            // space is shared out: they take what the others leave.
            double spacerReserve = 0;
            std::size_t others = 0;
            for (std::size_t j = g; j < end; ++j) {
                if (box.kids[items[j].index].node->spacerMinLength()) {
                    spacerReserve += items[j].minimum;
                } else {
                    ++others;
                }
            }
            std::size_t spacersLeft = (end - g) - others;
            for (std::size_t j = g; j < end; ++j) {
                const Item& it = items[j];
                Box& kid = box.kids[it.index];
                Size s;
                if (auto min = kid.node->spacerMinLength()) {
                    // Spacers come last in their group and split whatever the other kids left, but
                    // never go below their minimum.
                    const double offer =
                        std::isinf(groupLeft) ? groupLeft : groupLeft / static_cast<double>(spacersLeft);
                    s = make(std::max(*min, offer), 0);
                    --spacersLeft;
                } else {
                    // Each non-spacer is offered an even split of what is left after spacer
                    // minimums: with 184 left, two kids and a spacer of minimum 0, the first is
                    // offered 92 and takes 60, the second is offered 124 and takes 50, and the
                    // spacer is offered the remaining 74.
                    const double share = std::max(0.0, groupLeft - spacerReserve);
                    const double offer = std::isinf(share) ? share : share / static_cast<double>(others);
                    s = kid.measure(propose(offer, crossP));
                    --others;
                }
                sizes[it.index] = s;
                const double took = mainOf(s);
                // Both budgets drop by what the kid took, floored at zero, since a kid may take
                // more than it was offered.
                if (!std::isinf(groupLeft)) groupLeft = std::max(0.0, groupLeft - took);
                if (!std::isinf(remaining)) remaining = std::max(0.0, remaining - took);
            }
            g = end;
        }
        return sizes;
    }

    Axis axis_;
    Cross cross_;
    double spacing_;
    std::vector<View> children_;
};

class ZStackNode final : public Node {
public:
    ZStackNode(Alignment alignment, std::vector<View> children)
        : alignment_(alignment), children_(std::move(children)) {}

    void resolve(Box& box, Resolver& r) const override {
        // Empty children take no room, but keep their slots: identity is by declaration.
        for (std::size_t i = 0; i < children_.size(); ++i) {
            if (!children_[i].empty()) r.addChild(box, children_[i], box.env, i);
        }
    }
    Size sizeThatFits(Box& box, Proposal p) const override {
        Size out;
        // Every kid is measured under the same proposal; the stack is as wide as the widest and as
        // tall as the tallest.
        for (auto& kid : box.kids) {
            const Size s = kid.measure(p);
            out.width = std::max(out.width, s.width);
            out.height = std::max(out.height, s.height);
        }
        return out;
    }
    void place(Box& box) const override {
        // Each kid is aligned on its own within the stack's full rectangle.
        for (auto& kid : box.kids) placeKid(kid, {0, 0, box.size.width, box.size.height}, alignment_);
    }
    std::optional<double> firstBaseline(Box& box, Size size) const override {
        if (box.kids.empty()) return std::nullopt;
        const Size s = box.kids[0].measure(Proposal::of(size));
        // Only the first kid is asked; if it has no baseline the stack has none, rather than
        // falling back to its bottom as rows and columns do.
        auto b = box.kids[0].baseline(s);
        if (!b) return std::nullopt;
        return alignOffset(alignment_.vertical, size.height, s.height) + *b;
    }

private:
    Alignment alignment_;
    std::vector<View> children_;
};

class SpacerNode final : public Node {
public:
    explicit SpacerNode(double minLength) : minLength_(minLength) {}
    // Outside a stack a spacer takes whatever it is offered, on both axes.
    Size sizeThatFits(Box&, Proposal p) const override {
        return {p.width.value_or(minLength_), p.height.value_or(minLength_)};
    }
    // A set minimum length is how distribute recognises a spacer.
    [[nodiscard]] std::optional<double> spacerMinLength() const override { return minLength_; }

private:
    double minLength_;
};

}  // namespace

View VStack(std::vector<View> children) {
    return VStack(HAlign::Center, kDefaultSpacing, std::move(children));
}

View VStack(HAlign alignment, double spacing, std::vector<View> children) {
    return View(std::make_shared<StackNode>(Axis::Vertical, crossOf(alignment), spacing, std::move(children)));
}

View HStack(std::vector<View> children) {
    return HStack(VAlign::Center, kDefaultSpacing, std::move(children));
}

View HStack(VAlign alignment, double spacing, std::vector<View> children) {
    return View(std::make_shared<StackNode>(Axis::Horizontal, crossOf(alignment), spacing, std::move(children)));
}

View ZStack(std::vector<View> children) {
    return ZStack(Alignment::center, std::move(children));
}

View ZStack(Alignment alignment, std::vector<View> children) {
    return View(std::make_shared<ZStackNode>(alignment, std::move(children)));
}

View Spacer(double minLength) {
    return View(std::make_shared<SpacerNode>(minLength));
}

}  // namespace velbrin::view
