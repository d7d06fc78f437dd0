/*
 * Flattens a laid-out box tree into AccessibleItems in reading order, then derives focus stops,
 * diffs between two item lists and live-region speech from them. Reader::read walks the boxes
 * depth-first and carries a Said record downward: Accessible modifiers and AccessibilityNode
 * labels add to it, and a HelpNode's text is passed down beside it. The first item pushed below
 * takes it over, after which later siblings get an empty Said. A wrapper that names its whole
 * content becomes one item through standAlone, and a button becomes one item through control; both
 * gather inner texts and traits with lookInside. After the walk, unnamed progress bars take the
 * name of the text before them. accessibleChanges and LiveRegionSpeaker match the items of two
 * lists by id.
 */
#include "view/accessible.h"

#include <algorithm>
#include <map>
#include <memory>

#include "view/nodes.h"
#include "view/tree.h"

namespace velbrin::view {

namespace {

// The node behind `Accessible`: meta, so the view sizes and paints as before.
class AccessibleNode final : public WrapNode {
public:
    // The second WrapNode argument makes the node meta. The traits are copied in whole and are
    // read later through dynamic_cast by Reader and lookInside.
    AccessibleNode(View child, Accessible traits) : WrapNode(std::move(child), true), traits(std::move(traits)) {}
    Accessible traits;
};

// Said of a busy indicator that has no name of its own.
constexpr const char* kBusyName = "进行中";

// What the views around a box have said about it.
struct Said {
    std::optional<AccessibleRole> role;
    std::string name;
    std::string description;
    std::optional<double> value;
    std::optional<bool> checked;

    // read calls this from the root downward, so each field keeps the first value set on the way
    // down.
    void add(const Accessible& a) {
        // The outermost word holds: a caller knows better than the piece it wraps.
        if (!role) role = a.role;
        if (name.empty()) name = a.name;
        if (description.empty()) description = a.description;
        if (!value) value = a.value;
        if (!checked) checked = a.checked;
    }
};

// Only a ButtonNode counts as a control here; editors and texts do not.
bool isControl(const Box& b) {
    return dynamic_cast<const ButtonNode*>(b.node) != nullptr;
}

// Whether the walker may enter the box (a hidden view is not read).
bool readable(const Box& b) {
    // The index call is made only for its result; the scratch index is thrown away.
    TreeIndex scratch;
    return b.node->index(b, scratch);
}

// Recursive search below a box. An unreadable box hides its whole subtree, so a button inside a
// hidden view does not stop a named wrapper from standing alone.
bool holdsControl(const Box& b) {
    if (!readable(b)) return false;
    if (isControl(b)) return true;
    return std::any_of(b.kids.begin(), b.kids.end(), holdsControl);
}

// A control's texts, its inner labels and roles, and whether it spins.
struct Inside {
    std::string texts;
    std::string label;
    std::optional<AccessibleRole> role;
    std::optional<double> value;
    bool spins = false;
};

// Depth-first in child order, so the first label, role and value found win and texts join in
// reading order: a title "Wi-Fi" and a summary "On" give "Wi-Fi On". An Accessible marked hidden
// cuts off its whole subtree.
void lookInside(const Box& b, Inside& in) {
    if (!readable(b)) return;
    if (const auto* a = dynamic_cast<const AccessibleNode*>(b.node); a && a->traits.hidden) return;
    // A control's separate texts (a title and its summary) are read as separate phrases.
    if (const auto* t = dynamic_cast<const TextNode*>(b.node)) {
        const std::string text = t->text().plain();
        if (!text.empty()) in.texts += (in.texts.empty() ? "" : " ") + text;
    }
    // The label comes from whichever is met first: an AccessibilityNode's text or an Accessible's
    // name.
    if (const auto* l = dynamic_cast<const AccessibilityNode*>(b.node); l && in.label.empty()) in.label = l->text;
    if (const auto* a = dynamic_cast<const AccessibleNode*>(b.node)) {
        if (!in.role) in.role = a->traits.role;
        if (!in.value) in.value = a->traits.value;
        if (in.label.empty()) in.label = a->traits.name;
    }
    if (dynamic_cast<const SpinnerNode*>(b.node)) in.spins = true;
    for (const auto& k : b.kids) lookInside(k, in);
}

// "管理 ›", "下一步 →", "联系客服 ↗": the arrow is drawn for the eye; a reader says the words.
std::string withoutArrow(std::string s) {
    // The comparison is in bytes, so the multi-byte arrows work with std::string sizes. The strict
    // size check leaves a text that is only an arrow unchanged, and at most one arrow is removed.
    for (const std::string arrow : {"›", "→", "»", "↗"}) {
        if (s.size() > arrow.size() && s.ends_with(arrow)) {
            s.resize(s.size() - arrow.size());
            while (!s.empty() && s.back() == ' ') s.pop_back();
            break;
        }
    }
    return s;
}

// A progress bar says nothing itself: the text before it names it ("CPU",
// "正在备份 43%"), as a label beside a control does.
void nameBarsByTheirLabels(std::vector<AccessibleItem>& items) {
    // Points into items, which the loop edits in place but never resizes. A bar with no text
    // before it stays unnamed, and two bars after one text both take its name.
    const AccessibleItem* lastText = nullptr;
    for (auto& i : items) {
        if (i.role == AccessibleRole::ProgressBar && i.name.empty() && lastText) i.name = lastText->name;
        if (i.role == AccessibleRole::Text) lastText = &i;
    }
}

class Reader {
public:
    std::vector<AccessibleItem> items;

    // `said` is taken by value, so what this box adds reaches only its own subtree. `help` is the
    // nearest HelpNode text above, replaced by one on this box.
    void read(const Box& b, Said said, const std::string& help) {
        if (!readable(b)) return;
        // Everything read below a live region is live.
        struct LiveScope {
            int& depth;
            bool on;
            ~LiveScope() {
                if (on) --depth;
            }
        };
        const auto* region = dynamic_cast<const AccessibleNode*>(b.node);
        // The guard undoes the increment on every return below, including the early ones for
        // hidden views and whole items.
        const LiveScope scope{liveDepth_, region && region->traits.live};
        if (scope.on) ++liveDepth_;
        std::string helpHere = help;
        if (const auto* h = dynamic_cast<const HelpNode*>(b.node)) helpHere = h->text;
        if (const auto* a = dynamic_cast<const AccessibleNode*>(b.node)) {
            // A hidden Accessible drops the box and everything under it from the items.
            if (a->traits.hidden) return;
            said.add(a->traits);
            // A wrapper with a name, an image role or a progress role becomes a single item unless
            // a control is inside. If one is, the walk goes on and the collected Said reaches that
            // control.
            const bool whole = !a->traits.name.empty() || a->traits.role == AccessibleRole::Image ||
                               a->traits.role == AccessibleRole::ProgressBar;
            if (whole && !holdsControl(b)) return standAlone(b, said);
        }
        // An AccessibilityNode's text names its subtree only if nothing outside named it. Like a
        // named wrapper, it stands alone unless a control is inside.
        if (const auto* l = dynamic_cast<const AccessibilityNode*>(b.node)) {
            if (said.name.empty()) said.name = l->text;
            if (!holdsControl(b)) return standAlone(b, said);
        }
        if (const auto* button = dynamic_cast<const ButtonNode*>(b.node)) return control(b, *button, said, helpHere);
        if (const auto* t = dynamic_cast<const TextNode*>(b.node)) {
            AccessibleItem i = base(b, said, AccessibleRole::Text);
            if (i.name.empty()) i.name = t->text().plain();
            // An empty line says nothing.
            if (i.name.find_first_not_of(" \t\n") == std::string::npos) return;
            return push(std::move(i), said);
        }
        if (const auto* e = dynamic_cast<const TextEditorNode*>(b.node)) {
            AccessibleItem i = base(b, said, AccessibleRole::Editor);
            if (i.name.empty()) i.name = e->placeholder;
            i.text = e->text;
            return push(std::move(i), said);
        }
        if (dynamic_cast<const SpinnerNode*>(b.node)) {
            AccessibleItem i = base(b, said, AccessibleRole::Busy);
            if (i.name.empty()) i.name = kBusyName;
            i.busy = true;
            return push(std::move(i), said);
        }
        // `consumed_` is shared across the whole walk. A push anywhere below sets it, and the
        // first enclosing loop that sees it gives its later kids an empty Said and clears the
        // flag.
        for (const auto& k : b.kids) {
            read(k, said, helpHere);
            // What was said of this view went to the first item inside it.
            if (consumed_) {
                said = {};
                consumed_ = false;
            }
        }
    }

private:
    bool consumed_ = false;
    int liveDepth_ = 0;

    // What the views above said takes precedence; `fallback` is the role only when none was said.
    // A said value is clamped to 0...1, so 1.3 becomes 1.0 and -0.2 becomes 0.
    [[nodiscard]] AccessibleItem base(const Box& b, const Said& said, AccessibleRole fallback) const {
        AccessibleItem i;
        i.live = liveDepth_ > 0;
        i.id = b.id;
        i.role = said.role.value_or(fallback);
        i.name = said.name;
        i.description = said.description;
        i.frame = b.frame;
        i.enabled = b.env.enabled;
        if (said.value) i.value = std::clamp(*said.value, 0.0, 1.0);
        return i;
    }

    void push(AccessibleItem i, const Said& said) {
        // Only a Said that carried something marks it consumed; an item reached with an empty Said
        // leaves the flag alone.
        if (said.role || !said.name.empty() || !said.description.empty() || said.value || said.checked) {
            consumed_ = true;
        }
        items.push_back(std::move(i));
    }

    void standAlone(const Box& b, const Said& said) {
        Inside in;
        for (const auto& k : b.kids) lookInside(k, in);
        // What the piece inside says of itself fills in what its caller left out.
        AccessibleItem i = base(b, said, in.role.value_or(AccessibleRole::Image));
        if (!i.value && in.value) i.value = std::clamp(*in.value, 0.0, 1.0);
        if (i.name.empty()) i.name = in.texts;
        i.busy = in.spins;
        push(std::move(i), said);
    }

    void control(const Box& b, const ButtonNode& button, const Said& said, const std::string& help) {
        Inside in;
        for (const auto& k : b.kids) lookInside(k, in);
        // Role precedence: the role said from outside, then CheckBox for a button with a checked
        // state, then MenuButton for one with a menu, then a role found inside, then Button.
        AccessibleRole fallback = AccessibleRole::Button;
        if (button.checked) {
            fallback = AccessibleRole::CheckBox;
        } else if (!button.menu.empty()) {
            fallback = AccessibleRole::MenuButton;
        } else if (in.role) {
            fallback = *in.role;
        }
        AccessibleItem i = base(b, said, fallback);
        // Name precedence: the said name, then the inner label, then the inner texts without a
        // trailing arrow, then the help text. The help becomes the description only when it
        // differs from the name, so a button named only by its help is not read twice.
        if (i.name.empty()) i.name = !in.label.empty() ? in.label : !in.texts.empty() ? withoutArrow(in.texts) : help;
        if (i.description.empty() && help != i.name) i.description = help;
        // The button's own checked state wins over one said by a wrapper.
        i.checked = button.checked ? button.checked : said.checked;
        i.busy = in.spins;
        i.pressable = true;
        push(std::move(i), said);
    }
};

}  // namespace

const char* roleName(AccessibleRole role) {
    switch (role) {
        case AccessibleRole::Button:
            return "button";
        case AccessibleRole::Link:
            return "link";
        case AccessibleRole::CheckBox:
            return "check box";
        case AccessibleRole::Radio:
            return "radio button";
        case AccessibleRole::MenuButton:
            return "menu button";
        case AccessibleRole::Text:
            return "text";
        case AccessibleRole::Tag:
            return "tag";
        case AccessibleRole::Editor:
            return "editor";
        case AccessibleRole::ProgressBar:
            return "progress bar";
        case AccessibleRole::Image:
            return "image";
        case AccessibleRole::Busy:
            return "busy";
    }
    // Reached only for a value outside the roles listed in the enum.
    return "?";
}

View Accessible::operator()(const View& v) const {
    // The node holds its own copy of these traits, so the Accessible need not outlive the view.
    return View(std::make_shared<AccessibleNode>(v, *this));
}

std::vector<AccessibleItem> accessibleItems(const Tree& tree) {
    const Box& root = tree.rootBox();
    // A tree whose root box has no node yields no items.
    if (!root.node) return {};
    Reader reader;
    reader.read(root, {}, {});
    // Bars are named only after the whole walk, because the text before a bar in the list may come
    // from a different branch than the bar itself.
    nameBarsByTheirLabels(reader.items);
    return std::move(reader.items);
}

std::vector<std::uint64_t> focusOrder(const std::vector<AccessibleItem>& items) {
    std::vector<std::uint64_t> out;
    for (const auto& i : items) {
        // Disabled items are left out, and so is every item that is neither pressable nor an
        // editor. The order follows the items.
        if (i.enabled && (i.pressable || i.role == AccessibleRole::Editor)) out.push_back(i.id);
    }
    return out;
}

// Example: order {5, 7, 9}. From 9 forward, (2+1)%3 = 0 gives 5; from 5 back, (0+3-1)%3 = 2 gives
// 9. Adding n before subtracting keeps the unsigned index from wrapping below zero.
std::uint64_t nextFocus(const std::vector<std::uint64_t>& order, std::uint64_t current, bool forward) {
    if (order.empty()) return 0;
    const auto it = std::find(order.begin(), order.end(), current);
    if (it == order.end()) return forward ? order.front() : order.back();
    const auto at = static_cast<std::size_t>(it - order.begin());
    const std::size_t n = order.size();
    return order[forward ? (at + 1) % n : (at + n - 1) % n];
}

namespace {
// Inside a live region, pressable items and nameless ones are still not said.
bool sayable(const AccessibleItem& i) {
    return i.live && !i.pressable && !i.name.empty();
}
void append(std::string& text, const std::string& more) {
    text += (text.empty() ? "" : " ") + more;
}
}  // namespace

std::string LiveRegionSpeaker::shown(const std::vector<AccessibleItem>& items, async::MonoTime now) {
    std::string text;
    for (const auto& i : items) {
        if (!sayable(i)) continue;
        // Records when each text was said, so a change soon after showing waits for the gap.
        said_[i.id] = now;
        append(text, i.name);
    }
    return text;
}

std::string LiveRegionSpeaker::changed(const std::vector<AccessibleItem>& before,
                                       const std::vector<AccessibleItem>& after, async::MonoTime now) {
    // Maps the previous list's ids to their items; with duplicate ids, emplace keeps the first.
    std::map<std::uint64_t, const AccessibleItem*> was;
    for (const auto& i : before) was.emplace(i.id, &i);
    std::string text;
    for (const auto& i : after) {
        if (!sayable(i)) continue;
        auto old = was.find(i.id);
        const bool appeared = old == was.end();
        // An unchanged name is not repeated.
        if (!appeared && old->second->name == i.name) continue;
        auto last = said_.find(i.id);
        // A new id is always said. A changed name is held back while less than gap_ has passed
        // since it was last said. With the one-minute default, a countdown that changes every
        // second is said about once a minute, each time with its latest text. A change that is
        // held back does not move the timestamp.
        if (!appeared && last != said_.end() && now - last->second < gap_) continue;
        said_[i.id] = now;
        append(text, i.name);
    }
    return text;
}

AccessibleChanges accessibleChanges(const std::vector<AccessibleItem>& before,
                                    const std::vector<AccessibleItem>& after) {
    AccessibleChanges c;
    std::map<std::uint64_t, const AccessibleItem*> was;
    for (const auto& i : before) was.emplace(i.id, &i);
    // Used as a set of the ids in `after`.
    std::map<std::uint64_t, bool> now;
    std::vector<std::uint64_t> common;
    for (const auto& i : after) {
        now.emplace(i.id, true);
        auto it = was.find(i.id);
        if (it == was.end()) {
            c.added.push_back(i.id);
            continue;
        }
        common.push_back(i.id);
        const AccessibleItem& w = *it->second;
        if (w.name != i.name || w.description != i.description || w.role != i.role) c.renamed.push_back(i.id);
        if (w.enabled != i.enabled || w.checked != i.checked || w.busy != i.busy) c.restated.push_back(i.id);
        if (w.value != i.value || w.text != i.text) c.revalued.push_back(i.id);
    }
    std::vector<std::uint64_t> kept;
    for (const auto& i : before) {
        if (!now.count(i.id)) {
            c.removed.push_back(i.id);
        } else {
            kept.push_back(i.id);
        }
    }
    // `kept` lists the surviving ids in old order and `common` in new order, so only a change in
    // their relative order counts. Before {1, 2, 3} and after {2, 1, 4} give kept {1, 2} and
    // common {2, 1}: reordered, with 4 added and 3 removed. After {1, 2} would only remove 3.
    c.reordered = kept != common;
    return c;
}

}  // namespace velbrin::view
