#include "view/tree.h"

#include <algorithm>

#include "view/nodes.h"
#include "view/painter.h"
#include "view/text_frame.h"

namespace velbrin::view {

struct Tree::Impl {
    View root;
    Box box;
    std::map<std::string, TaskFn> tasks;
    std::map<std::string, Action> appear;
    std::map<std::string, Action> disappear;
    std::optional<double> rebuildAfter;
    bool animating = false;

    struct Control {
        const Box* box = nullptr;
        const ButtonNode* node = nullptr;
        Rect hitFrame;
        Shape shape = Shape::rectangle();
        Rect clip;
    };
    struct Help {
        Rect frame;
        Rect clip;
        std::string text;
    };
    std::vector<Control> controls;
    std::vector<Help> helps;
    std::vector<std::pair<std::string, Rect>> ids;
    std::vector<const Box*> texts;
    std::vector<std::string> labels;
    std::vector<const Box*> editors;
    std::vector<const Box*> scrolls;
    std::vector<std::pair<const ProbeNode*, Rect>> probes;

    void walk(Box& b, Point parent, Rect clip, bool clipped);
    [[nodiscard]] std::string labelOf(const Box& b) const;
    [[nodiscard]] ButtonInfo info(const Control& c) const;
};

namespace {

const Rect kUnclipped{-1e9, -1e9, 2e9, 2e9};

// The content shape a button's body declares, following single-child wrappers.
const Box* findContentShape(const Box& b) {
    const Box* cur = &b;
    while (cur) {
        if (dynamic_cast<const ContentShapeNode*>(cur->node)) return cur;
        if (cur->kids.size() != 1 || (cur != &b && dynamic_cast<const ButtonNode*>(cur->node))) return nullptr;
        cur = &cur->kids[0];
    }
    return nullptr;
}

void collectTexts(const Box& b, std::string& out) {
    if (auto* t = dynamic_cast<const TextNode*>(b.node)) out += t->text().plain();
    if (dynamic_cast<const HiddenNode*>(b.node)) return;
    for (const auto& k : b.kids) collectTexts(k, out);
}

}  // namespace

void Tree::Impl::walk(Box& b, Point parent, Rect clip, bool clipped) {
    b.frame = {parent.x + b.origin.x, parent.y + b.origin.y, b.size.width, b.size.height};
    const Node* n = b.node;
    if (dynamic_cast<const HiddenNode*>(n)) return;
    if (auto* btn = dynamic_cast<const ButtonNode*>(n)) {
        Control c{&b, btn, b.frame, Shape::rectangle(), clipped ? clip : kUnclipped};
        controls.push_back(c);
    } else if (auto* h = dynamic_cast<const HelpNode*>(n)) {
        helps.push_back({b.frame, clipped ? clip : kUnclipped, h->text});
    } else if (auto* id = dynamic_cast<const IdNode*>(n)) {
        ids.emplace_back(id->key, b.frame);
    } else if (dynamic_cast<const TextNode*>(n)) {
        texts.push_back(&b);
    } else if (auto* a = dynamic_cast<const AccessibilityNode*>(n)) {
        labels.push_back(a->text);
    } else if (dynamic_cast<const TextEditorNode*>(n)) {
        editors.push_back(&b);
    } else if (auto* p = dynamic_cast<const ProbeNode*>(n)) {
        probes.emplace_back(p, b.frame);
    } else if (dynamic_cast<const ScrollNode*>(n)) {
        scrolls.push_back(&b);
        clip = clipped ? clip.intersected(b.frame) : b.frame;
        clipped = true;
    } else if (dynamic_cast<const ClipNode*>(n)) {
        clip = clipped ? clip.intersected(b.frame) : b.frame;
        clipped = true;
    }
    const std::size_t controlIndex = controls.size();
    const Point here{b.frame.x, b.frame.y};
    if (n->paintsReversed()) {
        for (auto it = b.kids.rbegin(); it != b.kids.rend(); ++it) walk(*it, here, clip, clipped);
    } else {
        for (auto& k : b.kids) walk(k, here, clip, clipped);
    }
    // The hit shape is known once the body's frames are.
    if (controlIndex > 0 && controls[controlIndex - 1].box == &b) {
        if (const Box* shaped = findContentShape(b)) {
            auto& c = controls[controlIndex - 1];
            c.hitFrame = shaped->frame;
            c.shape = static_cast<const ContentShapeNode*>(shaped->node)->shape;
        }
    }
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
    for (const auto& h : helps) {
        if (h.frame.contains({c.box->frame.midX(), c.box->frame.midY()})) i.help = h.text;
    }
    return i;
}

Tree::Tree() : impl_(std::make_unique<Impl>()) {}
Tree::~Tree() = default;
Tree::Tree(Tree&&) noexcept = default;
Tree& Tree::operator=(Tree&&) noexcept = default;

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
    m.walk(m.box, {0, 0}, kUnclipped, false);
    for (const auto& [probe, frame] : m.probes) {
        if (probe->record) probe->record(frame);
    }
    return t;
}

Size Tree::size() const {
    return impl_->box.size;
}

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

std::uint64_t Tree::controlAt(Point p) const {
    for (auto it = impl_->controls.rbegin(); it != impl_->controls.rend(); ++it) {
        if (it->clip.contains(p) && it->shape.contains(it->hitFrame, p)) {
            return it->box->env.enabled ? it->box->id : 0;
        }
    }
    return 0;
}

bool Tree::controlContains(std::uint64_t id, Point p) const {
    for (const auto& c : impl_->controls) {
        if (c.box->id == id) return c.clip.contains(p) && c.shape.contains(c.hitFrame, p);
    }
    return false;
}

std::optional<ButtonInfo> Tree::control(std::uint64_t id) const {
    for (const auto& c : impl_->controls) {
        if (c.box->id == id) return impl_->info(c);
    }
    return std::nullopt;
}

Action Tree::actionOf(std::uint64_t id) const {
    for (const auto& c : impl_->controls) {
        if (c.box->id == id && c.box->env.enabled) return c.node->action;
    }
    return {};
}

std::vector<MenuItem> Tree::menuOf(std::uint64_t id) const {
    for (const auto& c : impl_->controls) {
        if (c.box->id == id && c.box->env.enabled) return c.node->menu;
    }
    return {};
}

std::string Tree::helpAt(Point p) const {
    // The innermost help wins: helps are recorded outside-in.
    for (auto it = impl_->helps.rbegin(); it != impl_->helps.rend(); ++it) {
        if (it->clip.contains(p) && it->frame.contains(p)) return it->text;
    }
    return {};
}

std::optional<ScrollInfo> Tree::scrollAt(Point p) const {
    for (auto it = impl_->scrolls.rbegin(); it != impl_->scrolls.rend(); ++it) {
        const Box* b = *it;
        if (!b->frame.contains(p)) continue;
        auto* s = b->stateAs<ScrollState>();
        return ScrollInfo{b->id, s->offset, s->maxOffset};
    }
    return std::nullopt;
}

std::vector<EditorInfo> Tree::editors() const {
    std::vector<EditorInfo> out;
    for (const Box* b : impl_->editors) {
        auto* n = static_cast<const TextEditorNode*>(b->node);
        out.push_back({b->id, b->frame, n->text, n->placeholder, b->env.font, b->env.foreground, n->placeholderColor,
                       n->onChange});
    }
    return out;
}

std::vector<std::string> Tree::texts() const {
    std::vector<std::string> out;
    out.reserve(impl_->texts.size());
    for (const Box* b : impl_->texts) out.push_back(static_cast<const TextNode*>(b->node)->text().plain());
    return out;
}

std::vector<TextInfo> Tree::textInfos() const {
    std::vector<TextInfo> out;
    for (const Box* b : impl_->texts) {
        TextInfo i;
        i.text = static_cast<const TextNode*>(b->node)->text().plain();
        i.visible = TextNode::visibleText(*b);
        i.frame = b->frame;
        const auto styles = TextNode::styles(*b);
        if (!styles.empty()) {
            i.color = styles.front().color;
            i.font = {styles.front().size, styles.front().weight, styles.front().design};
            i.underline = styles.front().underline;
        }
        i.enabled = b->env.enabled;
        out.push_back(std::move(i));
    }
    return out;
}

std::optional<TextInfo> Tree::text(std::string_view text) const {
    for (auto& i : textInfos()) {
        if (i.text == text) return i;
    }
    return std::nullopt;
}

bool Tree::hasText(std::string_view text) const {
    const auto all = texts();
    return std::find(all.begin(), all.end(), text) != all.end();
}

bool Tree::containsText(std::string_view part) const {
    const auto all = texts();
    return std::any_of(all.begin(), all.end(), [&](const std::string& s) { return s.find(part) != std::string::npos; });
}

std::vector<ButtonInfo> Tree::buttons() const {
    std::vector<ButtonInfo> out;
    for (const auto& c : impl_->controls) out.push_back(impl_->info(c));
    return out;
}

std::optional<ButtonInfo> Tree::button(std::string_view label) const {
    for (const auto& c : impl_->controls) {
        auto i = impl_->info(c);
        if (i.label.find(label) != std::string::npos) return i;
    }
    return std::nullopt;
}

bool Tree::tap(std::string_view label) const {
    auto b = button(label);
    if (!b || !b->enabled) return false;
    if (auto action = actionOf(b->id)) action();
    return true;
}

std::optional<Rect> Tree::frame(std::string_view id) const {
    for (const auto& [key, f] : impl_->ids) {
        if (key == id) return f;
    }
    return std::nullopt;
}

std::vector<std::string> Tree::helps() const {
    std::vector<std::string> out;
    for (const auto& h : impl_->helps) out.push_back(h.text);
    return out;
}

std::vector<std::string> Tree::accessibilityLabels() const {
    return impl_->labels;
}

std::vector<std::string> Tree::taskKeys() const {
    std::vector<std::string> out;
    for (const auto& [k, fn] : impl_->tasks) out.push_back(k);
    return out;
}

}  // namespace velbrin::view
