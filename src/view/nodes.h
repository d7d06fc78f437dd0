#pragma once

// Node types the tree walker needs to recognise (controls, metadata). Pure
// layout and painting nodes stay private to their source files.

#include <functional>
#include <string>
#include <vector>

#include "view/controls.h"
#include "view/layout.h"
#include "view/resolve.h"
#include "view/text.h"
#include "view/text_frame.h"
#include "view/tree_index.h"
#include "view/view.h"

namespace velbrin::view {

class EmptyNode final : public Node {
public:
    static const EmptyNode& instance();
    Size sizeThatFits(Box&, Proposal) const override { return {}; }
};

// A node around one child that, unless overridden, sizes, places and paints
// exactly as the child does.
class WrapNode : public Node {
public:
    // A meta wrapper (help, identity, tasks, probes, inherited values) leaves
    // the view what it was: a wrapped spacer is still a spacer.
    explicit WrapNode(View child, bool meta = false) : child_(std::move(child)), meta_(meta) {}
    void resolve(Box& box, Resolver& r) const override;
    Size sizeThatFits(Box& box, Proposal p) const override;
    void place(Box& box) const override;
    std::optional<double> firstBaseline(Box& box, Size size) const override;
    [[nodiscard]] double layoutPriority() const override;
    [[nodiscard]] std::optional<double> spacerMinLength() const override;

protected:
    // The environment the child sees.
    [[nodiscard]] virtual ViewEnv childEnv(const ViewEnv& env) const { return env; }
    // Where the child goes (its origin and size) in a box of this size. The
    // one rule both placing and the first baseline use; wrappers that place
    // their child otherwise than centred at their own size override it.
    [[nodiscard]] virtual Rect childFrame(Box& box, Size size) const;
    [[nodiscard]] std::optional<double> baselineThroughChild(Box& box, Size size) const;
    [[nodiscard]] const View& child() const { return child_; }

private:
    View child_;
    bool meta_;
};

// Places `kid` inside `area` at its answer to the area's size, aligned.
void placeKid(Box& kid, const Rect& area, Alignment alignment);

class HelpNode final : public WrapNode {
public:
    HelpNode(View child, std::string text) : WrapNode(std::move(child), true), text(std::move(text)) {}
    bool index(const Box& box, TreeIndex& index) const override;
    std::string text;
};

class AccessibilityNode final : public WrapNode {
public:
    AccessibilityNode(View child, std::string text) : WrapNode(std::move(child), true), text(std::move(text)) {}
    bool index(const Box& box, TreeIndex& index) const override;
    std::string text;
};

class IdNode final : public WrapNode {
public:
    IdNode(View child, std::string key) : WrapNode(std::move(child), true), key(std::move(key)) {}
    void resolve(Box& box, Resolver& r) const override;
    bool index(const Box& box, TreeIndex& index) const override;
    std::string key;
};

class ProbeNode final : public WrapNode {
public:
    ProbeNode(View child, std::function<void(Rect)> record)
        : WrapNode(std::move(child), true), record(std::move(record)) {}
    bool index(const Box& box, TreeIndex& index) const override;
    std::function<void(Rect)> record;
};

class ContentShapeNode final : public WrapNode {
public:
    ContentShapeNode(View child, Shape shape) : WrapNode(std::move(child)), shape(std::move(shape)) {}
    bool index(const Box& box, TreeIndex& index) const override;
    Shape shape;
};

class ClipNode final : public WrapNode {
public:
    ClipNode(View child, Shape shape) : WrapNode(std::move(child)), shape(std::move(shape)) {}
    void paint(const Box& box, Painter& painter, const PaintContext& pc) const override;
    bool index(const Box& box, TreeIndex& index) const override;
    bool paintsLike(const Node& before, const Box&, const Box&) const override {
        const auto* o = dynamic_cast<const ClipNode*>(&before);
        return o && o->shape == shape;
    }
    Shape shape;
};

class HiddenNode final : public WrapNode {
public:
    explicit HiddenNode(View child) : WrapNode(std::move(child)) {}
    void paint(const Box&, Painter&, const PaintContext&) const override {}
    bool index(const Box&, TreeIndex&) const override { return false; }
    [[nodiscard]] bool paintsNothing() const override { return true; }
};

class ButtonNode final : public Node {
public:
    ButtonNode(View label, Action action, ButtonStyle style, std::vector<MenuItem> menu)
        : action(std::move(action)), menu(std::move(menu)), label_(std::move(label)), style_(std::move(style)) {}
    void resolve(Box& box, Resolver& r) const override;
    Size sizeThatFits(Box& box, Proposal p) const override { return box.kids[0].measure(p); }
    void place(Box& box) const override;
    std::optional<double> firstBaseline(Box& box, Size size) const override { return box.kids[0].baseline(size); }
    bool index(const Box& box, TreeIndex& index) const override;

    Action action;
    std::vector<MenuItem> menu;   // a menu button when not empty
    std::optional<bool> checked;  // a check box's value

private:
    View label_;
    ButtonStyle style_;
};

class TextNode final : public Node {
public:
    explicit TextNode(Text text) : text_(std::move(text)) {}
    void resolve(Box& box, Resolver& r) const override;
    Size sizeThatFits(Box& box, Proposal p) const override;
    void place(Box& box) const override;
    std::optional<double> firstBaseline(Box& box, Size size) const override;
    void paint(const Box& box, Painter& painter, const PaintContext& pc) const override;
    bool index(const Box& box, TreeIndex& index) const override;
    bool paintsLike(const Node& before, const Box& box, const Box& was) const override;
    [[nodiscard]] const Text& text() const { return text_; }
    // Each run's style as resolved in this box, and what is shown after layout.
    [[nodiscard]] static std::vector<ResolvedStyle> styles(const Box& box);
    [[nodiscard]] static std::string visibleText(const Box& box);

private:
    Text text_;
};

class ScrollNode final : public Node {
public:
    explicit ScrollNode(View content) : content_(std::move(content)) {}
    void resolve(Box& box, Resolver& r) const override;
    Size sizeThatFits(Box& box, Proposal p) const override;
    void place(Box& box) const override;
    void paint(const Box& box, Painter& painter, const PaintContext& pc) const override;
    bool index(const Box& box, TreeIndex& index) const override;

private:
    View content_;
};

struct ScrollState final : BoxState {
    double offset = 0;
    double maxOffset = 0;
};

class TextEditorNode final : public Node {
public:
    TextEditorNode(std::string text, std::string placeholder, Color placeholderColor,
                   std::function<void(std::string)> onChange)
        : text(std::move(text)),
          placeholder(std::move(placeholder)),
          placeholderColor(placeholderColor),
          onChange(std::move(onChange)) {}
    void resolve(Box& box, Resolver& r) const override;
    Size sizeThatFits(Box& box, Proposal p) const override;
    void place(Box& box) const override;
    void paint(const Box& box, Painter& painter, const PaintContext& pc) const override;
    bool index(const Box& box, TreeIndex& index) const override;
    bool paintsLike(const Node& before, const Box& box, const Box& was) const override;

    std::string text;
    std::string placeholder;
    Color placeholderColor;
    std::function<void(std::string)> onChange;
};

// Inner margins of a text editor, shared with the native widget that replaces it on screen.
inline constexpr double kEditorInsetX = 8;
inline constexpr double kEditorInsetY = 6;

// Spinners step eight times a second; they need no more frames than that.
inline constexpr double kSpinnerFrameSeconds = 0.125;

class SpinnerNode final : public Node {
public:
    SpinnerNode(double diameter, std::optional<Color> color) : diameter_(diameter), color_(color) {}
    void resolve(Box& box, Resolver& r) const override;
    Size sizeThatFits(Box& box, Proposal p) const override;
    void paint(const Box& box, Painter& painter, const PaintContext& pc) const override;
    bool index(const Box& box, TreeIndex& index) const override;
    bool paintsLike(const Node& before, const Box& box, const Box& was) const override;

private:
    double diameter_;
    std::optional<Color> color_;
};

}  // namespace velbrin::view
