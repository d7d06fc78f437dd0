/*
 * Answers test queries from the tree's index, which the tree builds after layout. Texts, controls,
 * ids, helps and labels are read in the index's order, and every lookup scans linearly, so the
 * first match wins. Each call builds its result anew, and the single-item queries call the list
 * queries again, so results reflect the tree as it is at that moment. Control details come from
 * the tree by box id, and tap() runs the action the tree keeps for that id.
 */
#include "view/inspector.h"

#include <algorithm>

#include "view/nodes.h"
#include "view/tree_index.h"

namespace velbrin::view {

std::vector<std::string> Inspector::texts() const {
    std::vector<std::string> out;
    out.reserve(tree_.index().texts.size());
    // The cast relies on the index listing only boxes whose node is a TextNode; plain() gives the
    // full text, even where the screen shows it truncated.
    for (const Box* b : tree_.index().texts) out.push_back(static_cast<const TextNode*>(b->node)->text().plain());
    return out;
}

std::vector<TextInfo> Inspector::textInfos() const {
    std::vector<TextInfo> out;
    for (const Box* b : tree_.index().texts) {
        TextInfo i;
        i.text = static_cast<const TextNode*>(b->node)->text().plain();
        // What shows after layout, which may be shorter than the text, for example after
        // truncation of the last line.
        i.visible = TextNode::visibleText(*b);
        i.frame = b->frame;
        const auto styles = TextNode::styles(*b);
        // Colour, font and underline come from the first run only; a text with no runs keeps the
        // TextInfo defaults.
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

std::optional<TextInfo> Inspector::text(std::string_view text) const {
    // Matches the full plain text, not the visible one, so a truncated text is still found by its
    // whole string.
    for (auto& i : textInfos()) {
        if (i.text == text) return i;
    }
    return std::nullopt;
}

bool Inspector::hasText(std::string_view text) const {
    const auto all = texts();
    return std::find(all.begin(), all.end(), text) != all.end();
}

bool Inspector::containsText(std::string_view part) const {
    const auto all = texts();
    return std::any_of(all.begin(), all.end(), [&](const std::string& s) { return s.find(part) != std::string::npos; });
}

std::vector<ButtonInfo> Inspector::buttons() const {
    std::vector<ButtonInfo> out;
    // Each indexed control is looked up again by its box id.
    for (const auto& c : tree_.index().controls) out.push_back(*tree_.control(c.box->id));
    return out;
}

std::optional<ButtonInfo> Inspector::button(std::string_view label) const {
    for (const auto& c : tree_.index().controls) {
        auto i = tree_.control(c.box->id);
        // A substring match in index order: "继续" also matches a control labelled "继续绑定" if that
        // one comes first, and an empty label matches the first control the tree knows.
        if (i && i->label.find(label) != std::string::npos) return i;
    }
    return std::nullopt;
}

bool Inspector::tap(std::string_view label) const {
    auto b = button(label);
    // Missing or disabled returns false without running anything; an enabled control with no
    // stored action still returns true.
    if (!b || !b->enabled) return false;
    if (auto action = tree_.actionOf(b->id)) action();
    return true;
}

std::optional<Rect> Inspector::frame(std::string_view id) const {
    // Compares the keys one by one, so with duplicate ids the first entry in the index wins.
    for (const auto& [key, f] : tree_.index().ids) {
        if (key == id) return f;
    }
    return std::nullopt;
}

std::vector<std::string> Inspector::helps() const {
    std::vector<std::string> out;
    for (const auto& h : tree_.index().helps) out.push_back(h.text);
    return out;
}

std::vector<std::string> Inspector::accessibilityLabels() const {
    return tree_.index().labels;
}

std::vector<std::string> Inspector::taskKeys() const {
    std::vector<std::string> out;
    // Only the keys, in the order tree_.tasks() yields them.
    for (const auto& [k, fn] : tree_.tasks()) out.push_back(k);
    return out;
}

}  // namespace velbrin::view
