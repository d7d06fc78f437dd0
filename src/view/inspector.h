#pragma once

// What tests of views read from a laid-out tree without touching pixels: the
// texts as shown, the buttons with their labels and enabled state, frames by
// id, helps, accessibility labels and task keys; and a click on a button by
// its label. The tree itself keeps only what hosts need.
//
//   EXPECT_TRUE(inspect(tree).hasText("已扫码，请在手机上确认绑定。"));
//   ASSERT_TRUE(inspect(host.tree()).tap("继续"));

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "view/tree.h"

namespace velbrin::view {

class Inspector {
public:
    explicit Inspector(const Tree& tree) : tree_(tree) {}

    [[nodiscard]] std::vector<std::string> texts() const;  // every text, in painting order
    [[nodiscard]] std::vector<TextInfo> textInfos() const;
    // The first text that reads exactly `text`.
    [[nodiscard]] std::optional<TextInfo> text(std::string_view text) const;
    [[nodiscard]] bool hasText(std::string_view text) const;
    [[nodiscard]] bool containsText(std::string_view part) const;
    [[nodiscard]] std::vector<ButtonInfo> buttons() const;
    // The first control whose label contains `label`.
    [[nodiscard]] std::optional<ButtonInfo> button(std::string_view label) const;
    // Runs that control's action as a click would; false when missing or disabled.
    bool tap(std::string_view label) const;
    // The frame of the view marked `.id(id)`.
    [[nodiscard]] std::optional<Rect> frame(std::string_view id) const;
    [[nodiscard]] std::vector<std::string> helps() const;
    [[nodiscard]] std::vector<std::string> accessibilityLabels() const;
    [[nodiscard]] std::vector<std::string> taskKeys() const;

private:
    const Tree& tree_;
};

// For use within one expression: the inspector refers to the tree.
[[nodiscard]] inline Inspector inspect(const Tree& tree) {
    return Inspector(tree);
}

}  // namespace velbrin::view
