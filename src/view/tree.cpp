/*
 * Turns a View into a laid-out tree of Boxes and answers a host's questions about it. build
 * resolves the view through a Resolver, measures and lays out the root, then walks the boxes. On
 * the walk each node's index hook writes into a shared TreeIndex, under the clip and open button
 * carried down from its ancestors. Hit tests, helps, scrolls, editors and button info all read
 * that index. changedSince compares two trees box by box, matched by identity, to find the
 * rectangles to repaint. restyle swaps one control's box in place and must walk again, because the
 * index holds pointers into the boxes.
 */
#include "view/tree.h"

#include <algorithm>

#include "view/nodes.h"
#include "view/painter.h"
#include "view/text_frame.h"

namespace velbrin::view {

// Impl sits behind a unique_ptr, so moving a Tree leaves the boxes at the addresses the index
// points to.
struct Tree::Impl {
    View root;
    Box box;
    std::map<std::string, TaskFn> tasks;
    std::map<std::string, Action> appear;
    std::map<std::string, Action> disappear;
    std::optional<double> rebuildAfter;
    bool animating = false;
    TreeIndex index;

    using Control = TreeIndex::Control;

    void walk(Box& b, Point parent);
    [[nodiscard]] std::string labelOf(const Box& b) const;
    [[nodiscard]] ButtonInfo info(const Control& c) const;
};

namespace {

// A node whose index returns false hides its subtree from the collection. Texts are joined with no
// separator, in tree order.
void collectTexts(const Box& b, std::string& out) {
    TreeIndex texts;
    // Only texts are wanted here; the walk stops where the tree hides a view.
    if (!b.node->index(b, texts)) return;
    if (!texts.texts.empty()) out += static_cast<const TextNode*>(b.node)->text().plain();
    for (const auto& k : b.kids) collectTexts(k, out);
}

}  // namespace

// ---- what each node type tells the walker ------------------------------------

bool ButtonNode::index(const Box& box, TreeIndex& ix) const {
    // The control's hit area starts as a rectangle over the button's own frame. Marking it open
    // lets a content shape further down replace that area.
    ix.controls.push_back({&box, this, box.frame, Shape::rectangle(), ix.clip});
    ix.openControl = ix.controls.size() - 1;
    return true;
}

bool ContentShapeNode::index(const Box& box, TreeIndex& ix) const {
    // Only the first content shape below an open button applies; resetting stops any shape deeper
    // down from overriding it.
    if (ix.openControl) {
        auto& c = ix.controls[*ix.openControl];
        c.hitFrame = box.frame;
        c.shape = shape;
        ix.openControl.reset();
    }
    return true;
}

bool HelpNode::index(const Box& box, TreeIndex& ix) const {
    ix.helps.push_back({box.frame, ix.clip, text});
    return true;
}

bool IdNode::index(const Box& box, TreeIndex& ix) const {
    ix.ids.emplace_back(key, box.frame);
    return true;
}

bool TextNode::index(const Box& box, TreeIndex& ix) const {
    ix.texts.push_back(&box);
    return true;
}

bool AccessibilityNode::index(const Box&, TreeIndex& ix) const {
    ix.labels.push_back(text);
    return true;
}

bool TextEditorNode::index(const Box& box, TreeIndex& ix) const {
    ix.editors.push_back(&box);
    return true;
}

bool ProbeNode::index(const Box& box, TreeIndex& ix) const {
    ix.probes.emplace_back(this, box.frame);
    return true;
}

// Descendants are clipped to the scroll's frame; walk restores the outer clip once they are done.
bool ScrollNode::index(const Box& box, TreeIndex& ix) const {
    ix.scrolls.push_back(&box);
    ix.clipTo(box.frame);
    return true;
}

bool ClipNode::index(const Box& box, TreeIndex& ix) const {
    ix.clipTo(box.frame);
    return true;
}

bool SpinnerNode::index(const Box& box, TreeIndex& ix) const {
    // Only the visible part is listed. With a frame of {0,90,20,20} and a clip of {0,0,100,100},
    // the visible part is 10 high and is listed; a spinner scrolled fully out gives an empty
    // intersection and is skipped.
    const Rect visible = box.frame.intersected(ix.clip);
    if (visible.width > 0 && visible.height > 0) ix.animated.push_back({&box, visible, kSpinnerFrameSeconds});
    return true;
}

// ---- the walk ----------------------------------------------------------------

void Tree::Impl::walk(Box& b, Point parent) {
    // The frame turns the origin into root coordinates: a parent at (10,20) and an origin of (5,5)
    // give (15,25).
    b.frame = {parent.x + b.origin.x, parent.y + b.origin.y, b.size.width, b.size.height};
    // Clip and open control are saved so that what this subtree sets up does not leak into its
    // siblings.
    const Rect clip = index.clip;
    const auto open = index.openControl;
    if (b.node->index(b, index)) {
        // A content shape counts for its button only along a chain of single children.
        if (b.kids.size() != 1) index.openControl.reset();
        const Point here{b.frame.x, b.frame.y};
        // Reversed children are walked last to first, so that the index order follows paint order;
        // controlAt relies on that order to find the topmost control.
        if (b.node->paintsReversed()) {
            for (auto it = b.kids.rbegin(); it != b.kids.rend(); ++it) walk(*it, here);
        } else {
            for (auto& k : b.kids) walk(k, here);
        }
    }
    index.clip = clip;
    index.openControl = open;
}

std::string Tree::Impl::labelOf(const Box& b) const {
    std::string s;
    collectTexts(b, s);
    return s;
}

ButtonInfo Tree::Impl::info(const Control& c) const {
    ButtonInfo i;
    i.id = c.box->id;
    i.label = labelOf(*c.box);
    i.enabled = c.box->env.enabled;
    i.frame = c.box->frame;
    i.checked = c.node->checked;
    i.menu = !c.node->menu.empty();
    // Helps are kept in walk order, so the last recorded help that contains the control's centre
    // wins.
    for (const auto& h : index.helps) {
        if (h.frame.contains({c.box->frame.midX(), c.box->frame.midY()})) i.help = h.text;
    }
    return i;
}

Tree::Tree() : impl_(std::make_unique<Impl>()) {}
Tree::~Tree() = default;
Tree::Tree(Tree&&) noexcept = default;
Tree& Tree::operator=(Tree&&) noexcept = default;

// Order matters: resolve, measure, lay out, then walk. Probes are told their frames only after the
// walk, when those frames are in root coordinates.
Tree Tree::build(const View& root, Proposal proposal, const HostState& state) {
    Tree t;
    Impl& m = *t.impl_;
    m.root = root;
    Resolver r(state);
    m.box = r.makeRoot(root, ViewEnv{});
    m.tasks = std::move(r.tasks);
    m.appear = std::move(r.appear);
    m.disappear = std::move(r.disappear);
    m.rebuildAfter = r.rebuildAfter;
    m.animating = r.animating;
    const Size s = m.box.measure(proposal);
    m.box.layout(s);
    m.walk(m.box, {0, 0});
    for (const auto& [probe, frame] : m.index.probes) {
        if (probe->record) probe->record(frame);
    }
    return t;
}

Size Tree::size() const {
    return impl_->box.size;
}

const Box& Tree::rootBox() const {
    return impl_->box;
}

// An explicit stack counts the boxes without recursion, so deep trees cannot exhaust the call
// stack.
std::size_t Tree::boxCount() const {
    std::size_t n = 0;
    std::vector<const Box*> todo{&impl_->box};
    while (!todo.empty()) {
        const Box* b = todo.back();
        todo.pop_back();
        ++n;
        for (const auto& k : b->kids) todo.push_back(&k);
    }
    return n;
}

void Tree::paint(Painter& painter, const PaintContext& pc) const {
    // A default-constructed Tree has no root node and paints nothing.
    if (impl_->box.node) impl_->box.paint(painter, pc);
}

const std::map<std::string, TaskFn>& Tree::tasks() const {
    return impl_->tasks;
}
const std::map<std::string, Action>& Tree::appearHandlers() const {
    return impl_->appear;
}
const std::map<std::string, Action>& Tree::disappearHandlers() const {
    return impl_->disappear;
}
std::optional<double> Tree::rebuildAfter() const {
    return impl_->rebuildAfter;
}
bool Tree::animating() const {
    return impl_->animating;
}

std::vector<Rect> Tree::animatedRects() const {
    std::vector<Rect> out;
    for (const auto& a : impl_->index.animated) out.push_back(a.visible);
    return out;
}

std::vector<Tree::Animation> Tree::animations() const {
    std::vector<Animation> out;
    for (const auto& a : impl_->index.animated) out.push_back({a.visible, a.every});
    return out;
}

namespace {

// Antialiased edges and strokes reach a little past a box's frame.
constexpr double kPaintSlack = 2;

Rect around(const Rect& r, double reach) {
    return r.inset(-reach);
}

// Adds what differs between two boxes of the same identity; returns whether anything did.
bool diff(const Box& now, const Box* was, std::vector<Rect>& out) {
    // When both boxes paint nothing, their children are not compared at all.
    if (now.node->paintsNothing() && was && was->node->paintsNothing()) return false;
    if (!was || now.frame != was->frame || now.node->paintsNothing() || was->node->paintsNothing() ||
        !now.node->paintsLike(*was->node, now, *was)) {
        // Both boxes' group reach counts: a reach of 4 grows the frame by 6 on each side, with the
        // slack included.
        const double reach =
            std::max(now.node->groupReach().value_or(0), was ? was->node->groupReach().value_or(0) : 0);
        out.push_back(around(now.frame, kPaintSlack + reach));
        if (was && was->frame != now.frame) out.push_back(around(was->frame, kPaintSlack + reach));
        return true;
    }
    const std::size_t mark = out.size();
    bool changed = false;
    // Children are matched by identity: one that came or went is repainted
    // where it is or was; common children in another order paint in another order.
    std::vector<bool> matched(was->kids.size(), false);
    std::size_t next = 0;
    bool inOrder = true;
    for (const auto& k : now.kids) {
        std::size_t j = 0;
        while (j < was->kids.size() && (matched[j] || was->kids[j].id != k.id)) ++j;
        if (j == was->kids.size()) {
            out.push_back(around(k.frame, kPaintSlack));
            changed = true;
            continue;
        }
        inOrder = inOrder && j >= next;
        next = j + 1;
        matched[j] = true;
        changed = diff(k, &was->kids[j], out) || changed;
    }
    for (std::size_t j = 0; j < was->kids.size(); ++j) {
        if (matched[j]) continue;
        out.push_back(around(was->kids[j].frame, kPaintSlack));
        changed = true;
    }
    if (!inOrder) {
        out.push_back(around(now.frame, kPaintSlack));
        changed = true;
    }
    // A group repaints as a whole, so its children's rectangles are replaced by one rectangle over
    // the group.
    if (changed) {
        if (auto reach = now.node->groupReach()) {
            out.resize(mark);
            out.push_back(around(now.frame, kPaintSlack + *reach));
        }
    }
    return changed;
}

}  // namespace

std::vector<Rect> Tree::changedSince(const Tree& before) const {
    std::vector<Rect> out;
    if (!impl_->box.node) return out;
    const Box* was = before.impl_->box.node ? &before.impl_->box : nullptr;
    // A root with another identity counts as new, and the whole root repaints.
    if (was && was->id != impl_->box.id) was = nullptr;
    diff(impl_->box, was, out);
    return out;
}

namespace {

// The boxes from the root down to `target`, both included; empty when not found.
bool pathTo(Box& from, const Box* target, std::vector<Box*>& path) {
    // On failure the box is popped again, so a search that finds nothing leaves the path empty.
    path.push_back(&from);
    if (&from == target) return true;
    for (auto& k : from.kids) {
        if (pathTo(k, target, path)) return true;
    }
    path.pop_back();
    return false;
}

}  // namespace

// The fresh box copies node, env, id and origin and is resolved alone. It is given up if it would
// need anything from the host, or if it would answer its parent or align differently. Otherwise it
// is laid out at the old size.
std::optional<std::vector<Rect>> Tree::restyle(std::uint64_t control, const HostState& state) {
    Impl& m = *impl_;
    std::vector<Box*> path;
    for (const auto& c : m.index.controls) {
        if (c.box->id == control) {
            pathTo(m.box, c.box, path);
            break;
        }
    }
    if (path.empty()) return std::nullopt;
    Box& box = *path.back();

    Resolver r(state);
    Box fresh;
    fresh.node = box.node;
    fresh.env = box.env;
    fresh.id = box.id;
    fresh.origin = box.origin;
    fresh.node->resolve(fresh, r);
    if (!r.tasks.empty() || !r.appear.empty() || !r.disappear.empty() || r.rebuildAfter || r.animating) {
        return std::nullopt;
    }
    if (!box.answersLike(fresh) || fresh.baseline(box.size) != box.baseline(box.size)) return std::nullopt;
    fresh.layout(box.size);

    // Assigning into the same storage keeps the path's pointers valid, while was keeps the old box
    // alive for the diff.
    Box was = std::exchange(box, std::move(fresh));
    // The index points into the boxes replaced: walk the tree again (no resolving, no layout).
    m.index = {};
    m.walk(m.box, {0, 0});
    std::vector<Rect> out;
    diff(box, &was, out);
    // Inside a group (an opacity, a shadow), any change repaints the whole group.
    for (Box* b : path) {
        if (b == &box || out.empty()) break;
        if (auto reach = b->node->groupReach()) {
            out = {around(b->frame, kPaintSlack + *reach)};
            break;
        }
    }
    return out;
}

std::uint64_t Tree::controlAt(Point p) const {
    // The search runs from the last recorded control, the topmost one. A disabled control on top
    // yields 0 and does not fall through to a control below it.
    for (auto it = impl_->index.controls.rbegin(); it != impl_->index.controls.rend(); ++it) {
        if (it->clip.contains(p) && it->shape.contains(it->hitFrame, p)) {
            return it->box->env.enabled ? it->box->id : 0;
        }
    }
    return 0;
}

bool Tree::controlContains(std::uint64_t id, Point p) const {
    for (const auto& c : impl_->index.controls) {
        if (c.box->id == id) return c.clip.contains(p) && c.shape.contains(c.hitFrame, p);
    }
    return false;
}

std::optional<ButtonInfo> Tree::control(std::uint64_t id) const {
    for (const auto& c : impl_->index.controls) {
        if (c.box->id == id) return impl_->info(c);
    }
    return std::nullopt;
}

Action Tree::actionOf(std::uint64_t id) const {
    for (const auto& c : impl_->index.controls) {
        // A disabled control yields an empty action, just as a missing one does.
        if (c.box->id == id && c.box->env.enabled) return c.node->action;
    }
    return {};
}

std::vector<MenuItem> Tree::menuOf(std::uint64_t id) const {
    for (const auto& c : impl_->index.controls) {
        if (c.box->id == id && c.box->env.enabled) return c.node->menu;
    }
    return {};
}

std::string Tree::helpAt(Point p) const {
    // The innermost help wins: helps are recorded outside-in.
    for (auto it = impl_->index.helps.rbegin(); it != impl_->index.helps.rend(); ++it) {
        if (it->clip.contains(p) && it->frame.contains(p)) return it->text;
    }
    return {};
}

std::optional<ScrollInfo> Tree::scrollAt(Point p) const {
    // The search starts from the last recorded scroll and tests only its frame, not the clip.
    for (auto it = impl_->index.scrolls.rbegin(); it != impl_->index.scrolls.rend(); ++it) {
        const Box* b = *it;
        if (!b->frame.contains(p)) continue;
        auto* s = b->stateAs<ScrollState>();
        return ScrollInfo{b->id, s->offset, s->maxOffset};
    }
    return std::nullopt;
}

std::vector<EditorInfo> Tree::editors() const {
    std::vector<EditorInfo> out;
    for (const Box* b : impl_->index.editors) {
        auto* n = static_cast<const TextEditorNode*>(b->node);
        out.push_back({b->id, b->frame, n->text, n->placeholder, b->env.font, b->env.foreground, n->placeholderColor,
                       n->onChange});
    }
    return out;
}

const TreeIndex& Tree::index() const {
    return impl_->index;
}

}  // namespace velbrin::view
