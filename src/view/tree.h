#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "view/controls.h"
#include "view/layout.h"
#include "view/resolve.h"
#include "view/view.h"

namespace velbrin::view {

class Painter;
struct TreeIndex;

// A button (or check box, or menu button) as the tree shows it.
struct ButtonInfo {
    std::uint64_t id = 0;
    std::string label;  // the texts inside, joined
    bool enabled = true;
    Rect frame;
    std::string help;
    std::optional<bool> checked;
    bool menu = false;
};

// A native text editor's place and content.
struct EditorInfo {
    std::uint64_t id = 0;
    Rect frame;  // in root coordinates
    std::string text;
    std::string placeholder;
    FontSpec font;
    Color color;
    Color placeholderColor;
    std::function<void(std::string)> onChange;
};

// A text as the tree shows it.
struct TextInfo {
    std::string text;     // the whole text
    std::string visible;  // what fits: lines joined by "\n", "…" where cut
    Rect frame;
    Color color;    // of the first run
    FontSpec font;  // of the first run
    bool underline = false;
    bool enabled = true;  // inside no disabled container
};

struct ScrollInfo {
    std::uint64_t id = 0;
    double offset = 0;
    double maxOffset = 0;
};

// A view resolved for one host state and laid out for one proposal: what a
// host paints, hit-tests and reads the view's wishes from. Tests of views read
// it through an Inspector (view/inspector.h).
class Tree {
public:
    Tree();
    ~Tree();
    Tree(Tree&&) noexcept;
    Tree& operator=(Tree&&) noexcept;

    // Resolves the view, asks its size for the proposal and lays it out at that size.
    [[nodiscard]] static Tree build(const View& root, Proposal proposal, const HostState& state = {});

    [[nodiscard]] Size size() const;
    // Boxes in the resolved tree (every view and modifier is one).
    [[nodiscard]] std::size_t boxCount() const;
    // The laid-out root box, for walkers outside the engine (accessibility).
    [[nodiscard]] const Box& rootBox() const;
    void paint(Painter& painter, const PaintContext& pc = {}) const;

    // ---- for hosts
    [[nodiscard]] const std::map<std::string, TaskFn>& tasks() const;
    [[nodiscard]] const std::map<std::string, Action>& appearHandlers() const;
    [[nodiscard]] const std::map<std::string, Action>& disappearHandlers() const;
    [[nodiscard]] std::optional<double> rebuildAfter() const;  // seconds
    [[nodiscard]] bool animating() const;
    // The animated boxes (spinners, animations) as far as they are visible: clipped by
    // their scroll views and clips; one scrolled out of sight is not listed.
    [[nodiscard]] std::vector<Rect> animatedRects() const;
    // The same, each with the time between its frames.
    struct Animation {
        Rect visible;
        double every = 0;  // seconds
    };
    [[nodiscard]] std::vector<Animation> animations() const;
    // The rectangles, in root coordinates, that paint differently from
    // `before` (boxes matched by identity): what a host repaints after a
    // rebuild. Empty when nothing visible changed.
    [[nodiscard]] std::vector<Rect> changedSince(const Tree& before) const;
    // A control's look for a new pressed state (in `state`): re-resolves and
    // lays out that control alone in the frame it has, and returns the
    // rectangles that paint differently. Nothing when it cannot be done in
    // place (its new look answers its parent otherwise, or brings tasks or
    // animations): the caller builds the tree again.
    [[nodiscard]] std::optional<std::vector<Rect>> restyle(std::uint64_t control, const HostState& state);
    // The topmost enabled control under the point (0 for none).
    [[nodiscard]] std::uint64_t controlAt(Point p) const;
    [[nodiscard]] bool controlContains(std::uint64_t id, Point p) const;
    [[nodiscard]] std::optional<ButtonInfo> control(std::uint64_t id) const;
    // What clicking the control does: its action, or the items of its menu.
    [[nodiscard]] Action actionOf(std::uint64_t id) const;
    [[nodiscard]] std::vector<MenuItem> menuOf(std::uint64_t id) const;
    [[nodiscard]] std::string helpAt(Point p) const;
    [[nodiscard]] std::optional<ScrollInfo> scrollAt(Point p) const;
    [[nodiscard]] std::vector<EditorInfo> editors() const;

    // What the walk of the laid-out tree found (controls, texts, ids, helps...),
    // for inspectors outside the tree (view/inspector.h).
    [[nodiscard]] const TreeIndex& index() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace velbrin::view
