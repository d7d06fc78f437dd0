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
// view in one thin node that changes only its sizing, placement or painting.
template <class Self>
class Modifiers {
public:
    [[nodiscard]] View padding(double all) const;
    [[nodiscard]] View padding(Edge edges, double amount) const;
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
    // A stable identity: native widgets and pressed state follow it; tests find frames by it.
    [[nodiscard]] View id(std::string key) const;

    // Defaults for the texts and symbols inside that do not set their own.
    [[nodiscard]] View foreground(Color c) const;
    [[nodiscard]] View font(double size, Weight w = Weight::Regular, Design d = Design::Default) const;
    [[nodiscard]] View underline(bool on = true, std::optional<Color> color = {}) const;

    // Runs fn()'s task while a node with this key is in the shown tree.
    [[nodiscard]] View task(std::string key, TaskFn fn) const;
    [[nodiscard]] View onAppear(std::string key, Action fn) const;
    [[nodiscard]] View onDisappear(std::string key, Action fn) const;

    // Reports the frame the view was given, in the root's coordinates, after every layout.
    [[nodiscard]] View probe(std::function<void(Rect)> record) const;

    template <class F>
    [[nodiscard]] View modifier(F&& f) const;

private:
    [[nodiscard]] View self() const;
};

class View : public Modifiers<View> {
public:
    View() = default;  // the empty view: no size, skipped by stacks
    explicit View(std::shared_ptr<const Node> node) : node_(std::move(node)) {}

    [[nodiscard]] bool empty() const { return !node_; }
    [[nodiscard]] const Node* node() const { return node_.get(); }
    [[nodiscard]] const std::shared_ptr<const Node>& shared() const { return node_; }
    [[nodiscard]] View asView() const { return *this; }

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
// A full-width hairline.
[[nodiscard]] View Divider(Color color = kBlack.opacity(0.1), double thickness = 1);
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

// ---- free functions the modifiers are built from ---------------------------

namespace mod {
View padding(const View& v, Insets insets);
View frame(const View& v, const Frame& f);
View fixedSize(const View& v, bool horizontal, bool vertical);
View layoutPriority(const View& v, double priority);
View background(const View& v, const View& decoration, Alignment a, bool behind);
View opacity(const View& v, double o);
View offset(const View& v, double x, double y);
View shadow(const View& v, Shadow s);
View clipShape(const View& v, const Shape& s);
View hidden(const View& v, bool hide);
View contentShape(const View& v, const Shape& s);
View disabled(const View& v, bool off);
View help(const View& v, std::string text);
View accessibilityLabel(const View& v, std::string text);
View id(const View& v, std::string key);
View foreground(const View& v, Color c);
View font(const View& v, FontSpec f);
View underline(const View& v, bool on, std::optional<Color> color);
View task(const View& v, std::string key, TaskFn fn);
View lifecycle(const View& v, std::string key, Action onAppear, Action onDisappear);
View probe(const View& v, std::function<void(Rect)> record);
}  // namespace mod

// ---- modifier definitions -------------------------------------------------

template <class Self>
template <class F>
View Modifiers<Self>::modifier(F&& f) const {
    return std::forward<F>(f)(self());
}
template <class Self>
View Modifiers<Self>::self() const {
    return static_cast<const Self&>(*this).asView();
}
template <class Self>
View Modifiers<Self>::padding(double all) const {
    return mod::padding(self(), {all, all, all, all});
}
template <class Self>
View Modifiers<Self>::padding(Edge edges, double amount) const {
    return mod::padding(self(), Insets::of(edges, amount));
}
template <class Self>
View Modifiers<Self>::padding(Insets insets) const {
    return mod::padding(self(), insets);
}
template <class Self>
View Modifiers<Self>::frame(const Frame& f) const {
    return mod::frame(self(), f);
}
template <class Self>
View Modifiers<Self>::frame(double width, double height, Alignment a) const {
    return mod::frame(self(), Frame{.width = width, .height = height, .alignment = a});
}
template <class Self>
View Modifiers<Self>::fixedSize(bool horizontal, bool vertical) const {
    return mod::fixedSize(self(), horizontal, vertical);
}
template <class Self>
View Modifiers<Self>::layoutPriority(double priority) const {
    return mod::layoutPriority(self(), priority);
}
template <class Self>
View Modifiers<Self>::background(const View& v, Alignment a) const {
    return mod::background(self(), v, a, true);
}
template <class Self>
View Modifiers<Self>::background(const Paint& p) const {
    return mod::background(self(), Fill(p), Alignment::center, true);
}
template <class Self>
View Modifiers<Self>::overlay(const View& v, Alignment a) const {
    return mod::background(self(), v, a, false);
}
template <class Self>
View Modifiers<Self>::opacity(double o) const {
    return mod::opacity(self(), o);
}
template <class Self>
View Modifiers<Self>::offset(double x, double y) const {
    return mod::offset(self(), x, y);
}
template <class Self>
View Modifiers<Self>::shadow(Color color, double radius, double x, double y) const {
    return mod::shadow(self(), Shadow{color, radius, x, y});
}
template <class Self>
View Modifiers<Self>::clipShape(const Shape& s) const {
    return mod::clipShape(self(), s);
}
template <class Self>
View Modifiers<Self>::hidden(bool hide) const {
    return mod::hidden(self(), hide);
}
template <class Self>
View Modifiers<Self>::contentShape(const Shape& s) const {
    return mod::contentShape(self(), s);
}
template <class Self>
View Modifiers<Self>::disabled(bool off) const {
    return mod::disabled(self(), off);
}
template <class Self>
View Modifiers<Self>::help(std::string text) const {
    return mod::help(self(), std::move(text));
}
template <class Self>
View Modifiers<Self>::accessibilityLabel(std::string text) const {
    return mod::accessibilityLabel(self(), std::move(text));
}
template <class Self>
View Modifiers<Self>::id(std::string key) const {
    return mod::id(self(), std::move(key));
}
template <class Self>
View Modifiers<Self>::foreground(Color c) const {
    return mod::foreground(self(), c);
}
template <class Self>
View Modifiers<Self>::font(double size, Weight w, Design d) const {
    return mod::font(self(), FontSpec{size, w, d});
}
template <class Self>
View Modifiers<Self>::underline(bool on, std::optional<Color> color) const {
    return mod::underline(self(), on, color);
}
template <class Self>
View Modifiers<Self>::task(std::string key, TaskFn fn) const {
    return mod::task(self(), std::move(key), std::move(fn));
}
template <class Self>
View Modifiers<Self>::onAppear(std::string key, Action fn) const {
    return mod::lifecycle(self(), std::move(key), std::move(fn), {});
}
template <class Self>
View Modifiers<Self>::onDisappear(std::string key, Action fn) const {
    return mod::lifecycle(self(), std::move(key), {}, std::move(fn));
}
template <class Self>
View Modifiers<Self>::probe(std::function<void(Rect)> record) const {
    return mod::probe(self(), std::move(record));
}

}  // namespace velbrin::view
