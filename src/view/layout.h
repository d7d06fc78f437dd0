#pragma once

// The layout protocol. Every node answers one question and obeys one order.
//
//   sizeThatFits(Proposal{w, h}) -> Size
//
//   * A proposal component with no value asks for the ideal size on that axis,
//     0 for the minimum and infinity for the maximum. A finite value is the
//     space on offer; the answer may be smaller, and is larger only for views
//     that cannot shrink (a fixed frame, a word that does not fit).
//   * A parent then places each child at the size the child answered for the
//     proposal it made, at an origin of the parent's choosing; the child lays
//     out its own children inside that size (which is the proposal it sees).
//
// The nodes:
//   * Stacks (one implementation for both axes): subtract the spacing; order
//     the children by layout priority (highest first) and, within a priority,
//     from least to most flexible, where flexibility is the child's size at an
//     infinite proposal minus its size at 0 along the stack's axis; propose each
//     child the remaining space divided by the number of children left
//     (lower-priority children keep their minimum in reserve) and subtract what
//     it took. Spacers come last: they keep their minLength in reserve, do
//     not count when the space is shared out, and take whatever is left.
//     Across the axis every child is offered the stack's own proposal.
//     With no value on the stack's axis, every child is asked for its ideal.
//   * Padding proposes the proposal less its insets and answers the child's
//     size plus the insets.
//   * Frames clamp both what they propose and what they report. A fixed axis
//     proposes and reports its length. A flexible axis proposes the proposal
//     (or its ideal when the proposal has none) clamped to [min, max]; it
//     reports max(min, min(child, proposal)) when min is set and
//     min(max, max(child, proposal)) when max is set, so maxWidth = infinity
//     takes all the width on offer. The child is placed by the alignment.
//   * fixedSize proposes no value on its axes, so the child answers its ideal.
//   * Background and overlay take the size of the view they decorate; the
//     decoration is proposed exactly that size and aligned in it.
//   * Text wraps to the proposed width, honours its line limit, shrinks down
//     to its minimum scale factor before it truncates the last line, and
//     reports the width of its widest line. A proposal with no width gets the
//     unwrapped text. Its first baseline serves baseline-aligned rows.
//   * Shapes, fills and images that can stretch take the whole proposal (10
//     points for an axis with no value); images keep their aspect ratio.
//
// After the size pass the host computes absolute frames for painting,
// hit-testing and the views' probes.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "view/color.h"
#include "view/font.h"
#include "view/geometry.h"

namespace velbrin::view {

class Painter;
class Resolver;
struct Box;
struct TreeIndex;

// What a box inherits from the views around it.
struct ViewEnv {
    bool enabled = true;
    Color foreground = kBlack;
    FontSpec font;
    bool underline = false;
    std::optional<Color> underlineColor;
    bool operator==(const ViewEnv&) const = default;
};

struct PaintContext {
    double seconds = 0;          // monotonic time for animations, in seconds
    bool nativeEditors = false;  // text editors are drawn by native widgets on top
};

// Node-specific data a box keeps between its size pass and painting.
struct BoxState {
    virtual ~BoxState() = default;
};

class Node {
public:
    virtual ~Node() = default;

    // Builds the box's children with their environment. Default: none.
    virtual void resolve(Box& box, Resolver& r) const;
    virtual Size sizeThatFits(Box& box, Proposal p) const = 0;
    // Lays the children out inside box.size (set by the caller).
    virtual void place(Box& box) const;
    // The first text baseline from the top for a box of this size; none when
    // the view holds no text (aligners then use its bottom edge).
    virtual std::optional<double> firstBaseline(Box& box, Size size) const;
    // Paints the box in its own coordinates (origin at its top-left).
    virtual void paint(const Box& box, Painter& painter, const PaintContext& pc) const;
    // Tells the tree walker what the laid-out box is (a control, a text, a
    // clip...) and returns whether the walker goes on into its children.
    // Default: nothing to tell; the children are walked.
    virtual bool index(const Box& box, TreeIndex& index) const;
    // Whether this node, in `box`, paints what `before` painted in `was`, their
    // frames and children aside: after a rebuild only what differs is
    // repainted. Nodes that draw anything themselves compare what they draw;
    // the default, for nodes that only place their children, compares types.
    [[nodiscard]] virtual bool paintsLike(const Node& before, const Box& box, const Box& was) const;
    // Whether a change anywhere inside repaints the whole box and what it
    // draws around itself (a group's opacity, a shadow): `reach` beyond the frame.
    [[nodiscard]] virtual std::optional<double> groupReach() const { return std::nullopt; }
    // Whether the box paints nothing at all, children included (a hidden view).
    [[nodiscard]] virtual bool paintsNothing() const { return false; }

    // For stacks: a spacer's minimum length, or none for any other view.
    [[nodiscard]] virtual std::optional<double> spacerMinLength() const { return std::nullopt; }
    [[nodiscard]] virtual double layoutPriority() const { return 0; }
    // Whether the children paint last-to-first (a background behind its view).
    [[nodiscard]] virtual bool paintsReversed() const { return false; }
};

struct Box {
    const Node* node = nullptr;
    std::shared_ptr<const Node> keep;  // nodes made while resolving (styled button bodies)
    ViewEnv env;
    std::uint64_t id = 0;
    std::vector<Box> kids;
    Point origin;  // in the parent's coordinates
    Size size;
    Rect frame;  // in the root's coordinates, after layout
    std::unique_ptr<BoxState> state;

    Box() = default;
    Box(Box&&) noexcept = default;
    Box& operator=(Box&&) noexcept = default;

    // The node's answer for p; answers are remembered for this layout pass.
    Size measure(Proposal p);
    // Lays the box out at a size, normally the answer to some proposal.
    void layout(Size s);
    std::optional<double> baseline(Size s) { return node->firstBaseline(*this, s); }
    // Baseline, or the bottom edge for views without text.
    double baselineOrBottom(Size s) {
        auto b = baseline(s);
        return b ? *b : s.height;
    }
    void paint(Painter& painter, const PaintContext& pc) const;
    // Whether `other` answers every proposal this box was asked in this
    // layout pass as this box did: a parent that laid this box out would lay
    // `other` out alike.
    [[nodiscard]] bool answersLike(Box& other);

    template <class T>
    T* stateAs() const {
        return static_cast<T*>(state.get());
    }

private:
    struct Cached {
        Proposal proposal;
        Size size;
    };
    std::array<Cached, 6> cache_{};
    int cached_ = 0;
    int nextSlot_ = 0;
};

// Offset of a child of length `child` aligned in `container` along one axis.
[[nodiscard]] double alignOffset(HAlign a, double container, double child);
[[nodiscard]] double alignOffset(VAlign a, double container, double child);

}  // namespace velbrin::view
