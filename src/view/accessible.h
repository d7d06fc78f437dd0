#pragma once

// What assistive technology is told about a laid-out view tree: its controls,
// texts, editors, progress bars and described pictures, flat and in reading
// order, each keyed by its box's stable identity. Free of any window system;
// the Qt side (accessible_qt.h) serves these items to screen readers.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "async/clock.h"
#include "view/geometry.h"
#include "view/view.h"

namespace velbrin::view {

class Tree;

enum class AccessibleRole { Button, Link, CheckBox, Radio, MenuButton, Text, Tag, Editor, ProgressBar, Image, Busy };

[[nodiscard]] const char* roleName(AccessibleRole role);

// Says what a view is for those who cannot see it: `.modifier(Accessible{.role
// = AccessibleRole::Tag})`. A role alone names the first control or text
// inside. A name (or an image or progress role) makes the whole view one item
// that stands for everything drawn inside, unless a control is inside: then
// the name and role go to that control.
struct Accessible {
    std::optional<AccessibleRole> role;
    std::string name;
    std::string description;
    std::optional<double> value;  // a progress bar's fraction, 0...1
    std::optional<bool> checked;  // a choice drawn as a plain button (a radio row) and whether it is the one chosen
    bool hidden = false;          // drawn for the eye only (a step's number, a tick): not read
    bool live = false;            // a live region: what appears or changes inside is said at once
    [[nodiscard]] View operator()(const View& v) const;
};

struct AccessibleItem {
    std::uint64_t id = 0;  // the box's identity: stable while the view keeps its slot or key
    AccessibleRole role = AccessibleRole::Text;
    std::string name;
    std::string description;
    Rect frame;  // in root coordinates
    bool enabled = true;
    std::optional<bool> checked;
    bool busy = false;
    std::optional<double> value;  // 0...1
    bool pressable = false;       // pressing runs what a click runs
    std::string text;             // an editor's content
    bool live = false;            // inside a live region
    bool operator==(const AccessibleItem&) const = default;
};

// The items of a tree, in reading order (the order its stacks lay them out).
[[nodiscard]] std::vector<AccessibleItem> accessibleItems(const Tree& tree);

// The stops of the keyboard focus: enabled controls and editors, in reading order.
[[nodiscard]] std::vector<std::uint64_t> focusOrder(const std::vector<AccessibleItem>& items);
// The stop after `current` (before it when going back), wrapping round; the
// first (or last) stop when `current` is none of them; 0 when there is none.
[[nodiscard]] std::uint64_t nextFocus(const std::vector<std::uint64_t>& order, std::uint64_t current, bool forward);

// How the items changed from one tree to the next, matched by identity.
struct AccessibleChanges {
    std::vector<std::uint64_t> added, removed, renamed, restated, revalued;
    bool reordered = false;
    [[nodiscard]] bool empty() const {
        return added.empty() && removed.empty() && renamed.empty() && restated.empty() && revalued.empty() &&
               !reordered;
    }
};
[[nodiscard]] AccessibleChanges accessibleChanges(const std::vector<AccessibleItem>& before,
                                                  const std::vector<AccessibleItem>& after);

// What live regions say: all their texts when they appear, then at once each
// text that appears, and a text that keeps changing (a countdown) at most
// once per `repeatGap`.
class LiveRegionSpeaker {
public:
    explicit LiveRegionSpeaker(async::Duration repeatGap = std::chrono::minutes(1)) : gap_(repeatGap) {}
    [[nodiscard]] std::string shown(const std::vector<AccessibleItem>& items, async::MonoTime now);
    [[nodiscard]] std::string changed(const std::vector<AccessibleItem>& before,
                                      const std::vector<AccessibleItem>& after, async::MonoTime now);

private:
    async::Duration gap_;
    std::map<std::uint64_t, async::MonoTime> said_;
};

}  // namespace velbrin::view
