#pragma once

// The declarative vocabulary views are written in. A View is a cheap,
// immutable value: building one allocates a few small nodes and creates no
// widget. Hosts (host.h, render.h) resolve, lay out and paint views.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "async/task.h"
#include "view/color.h"
#include "view/font.h"
#include "view/geometry.h"
#include "view/path.h"

namespace velbrin::view {

class Node;
class View;

using Action = std::function<void()>;
// Builds the task that `.task(key, fn)` runs while its key is in the tree.
using TaskFn = std::function<async::Task<void>()>;

// A frame: on each axis either a fixed length (width/height), or flexible
// bounds (min/ideal/max), or nothing (the child's own size).
struct Frame {
    std::optional<double> width;
    std::optional<double> minWidth;
    std::optional<double> idealWidth;
    std::optional<double> maxWidth;
    std::optional<double> height;
    std::optional<double> minHeight;
    std::optional<double> idealHeight;
    std::optional<double> maxHeight;
    Alignment alignment = Alignment::center;
};

struct Shadow {
    Color color = kBlack.opacity(0.33);
    double radius = 0;  // blur radius
    double x = 0;
    double y = 0;
};

// Modifiers shared by View and the view-like builders (Text). Each wraps the
// view in one thin node that changes only its sizing, placement or painting,
// and is defined once, beside its node (modifiers.cpp, env_modifiers.cpp).
class Modifiers {
public:
    [[nodiscard]] View padding(double all) const;
    [[nodiscard]] View padding(Edge edges, double amount) const;
    // Named sides: `.padding({.top = 10, .leading = 12})`.
    [[nodiscard]] View padding(Insets insets) const;
    [[nodiscard]] View frame(const Frame& f) const;
    [[nodiscard]] View frame(double width, double height, Alignment a = Alignment::center) const;
    // Proposes no size on the chosen axes: the view takes its ideal size there.
    [[nodiscard]] View fixedSize(bool horizontal = true, bool vertical = true) const;
    [[nodiscard]] View layoutPriority(double priority) const;

    [[nodiscard]] View background(const View& v, Alignment a = Alignment::center) const;
    [[nodiscard]] View background(const Paint& p) const;
    [[nodiscard]] View overlay(const View& v, Alignment a = Alignment::center) const;
    [[nodiscard]] View opacity(double o) const;
    [[nodiscard]] View offset(double x, double y) const;
    [[nodiscard]] View shadow(Color color, double radius, double x = 0, double y = 0) const;
    [[nodiscard]] View clipShape(const Shape& s) const;
    [[nodiscard]] View hidden(bool hide = true) const;

    // The area that counts as the view for hit-testing (buttons).
    [[nodiscard]] View contentShape(const Shape& s) const;
    // Disables every control inside; a disabled container cannot be re-enabled below.
    [[nodiscard]] View disabled(bool off = true) const;
    [[nodiscard]] View help(std::string text) const;
    [[nodiscard]] View accessibilityLabel(std::string text) const;
    // A stable identity for a view in a list built from data: pressed state,
    // scroll offsets and native editors follow the key, wherever the view moves.
    [[nodiscard]] View id(std::string key) const;

    // Defaults for the texts and symbols inside that do not set their own.
    [[nodiscard]] View foreground(Color c) const;
    [[nodiscard]] View font(double size, Weight w = Weight::Regular, Design d = Design::Default) const;
    [[nodiscard]] View font(FontSpec f) const;
    [[nodiscard]] View underline(bool on = true, std::optional<Color> color = {}) const;

    // Runs fn()'s task while a node with this key is in the shown tree.
    [[nodiscard]] View task(std::string key, TaskFn fn) const;
    [[nodiscard]] View onAppear(std::string key, Action fn) const;
    [[nodiscard]] View onDisappear(std::string key, Action fn) const;

    // Reports the frame the view was given, in the root's coordinates, after every layout.
    [[nodiscard]] View probe(std::function<void(Rect)> record) const;

    // Applies a function of a view: `.modifier(card)`.
    template <class F>
    [[nodiscard]] View modifier(F&& f) const;

    // The view the modifiers wrap.
    [[nodiscard]] virtual View asView() const = 0;

protected:
    Modifiers() = default;
    Modifiers(const Modifiers&) = default;
    Modifiers(Modifiers&&) noexcept = default;
    Modifiers& operator=(const Modifiers&) = default;
    Modifiers& operator=(Modifiers&&) noexcept = default;
    ~Modifiers() = default;
};

class View final : public Modifiers {
public:
    View() = default;  // the empty view: no size, skipped by stacks
    explicit View(std::shared_ptr<const Node> node) : node_(std::move(node)) {}

    [[nodiscard]] bool empty() const { return !node_; }
    [[nodiscard]] const Node* node() const { return node_.get(); }
    [[nodiscard]] const std::shared_ptr<const Node>& shared() const { return node_; }
    [[nodiscard]] View asView() const override { return *this; }

private:
    std::shared_ptr<const Node> node_;
};

// ---- containers -----------------------------------------------------------

// Children in a column or row. Empty views are skipped (no spacing for them).
[[nodiscard]] View VStack(std::vector<View> children);
[[nodiscard]] View VStack(HAlign alignment, double spacing, std::vector<View> children);
[[nodiscard]] View HStack(std::vector<View> children);
[[nodiscard]] View HStack(VAlign alignment, double spacing, std::vector<View> children);
// Children on top of each other, the first at the back.
[[nodiscard]] View ZStack(std::vector<View> children);
[[nodiscard]] View ZStack(Alignment alignment, std::vector<View> children);
// Takes what its stack leaves over, at least minLength along the stack's axis.
[[nodiscard]] View Spacer(double minLength = 0);
// Vertical scrolling; its host keeps the offset.
[[nodiscard]] View ScrollView(View content);
[[nodiscard]] inline View EmptyView() {
    return {};
}
// `view` when cond holds, else the empty view.
[[nodiscard]] inline View when(bool cond, const View& view) {
    return cond ? view : View();
}
// A paint filling whatever it is offered.
[[nodiscard]] View Fill(Paint paint);

// Spacing a stack uses when a view says nothing.
inline constexpr double kDefaultSpacing = 8;

template <class F>
View Modifiers::modifier(F&& f) const {
    return std::forward<F>(f)(asView());
}

}  // namespace velbrin::view
