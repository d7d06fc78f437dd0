#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "async/clock.h"
#include "view/view.h"

namespace velbrin::view {

// What a button style is told when it draws a button.
struct ButtonState {
    bool pressed = false;
    bool enabled = true;  // false inside any disabled container
};

// Builds the whole look of a button around its label. The button's hit area
// is the style's content shape (`.contentShape`) or else its frame.
using ButtonStyle = std::function<View(const View& label, ButtonState state)>;

// The label as it is, dimmed while pressed.
[[nodiscard]] ButtonStyle PlainButtonStyle();

// Runs `action` when clicked, unless disabled.
[[nodiscard]] View Button(const View& label, Action action, ButtonStyle style = {});
[[nodiscard]] View Button(std::string title, Action action, ButtonStyle style = {});

// A check box and its label; a click asks to flip the value.
[[nodiscard]] View Checkbox(bool on, std::string label, std::function<void(bool)> onChange);

// A multi-line text field. Off screen it draws the text (or the placeholder);
// on screen a native editor sits at its frame, so input methods work.
[[nodiscard]] View TextEditor(std::string text, std::string placeholder, std::function<void(std::string)> onChange,
                              Color placeholderColor = kBlack.opacity(0.35));

struct MenuItem {
    enum class Kind { Text, Button, Separator };
    Kind kind = Kind::Text;
    std::string title;
    Action action;

    [[nodiscard]] static MenuItem text(std::string title) { return {Kind::Text, std::move(title), {}}; }
    [[nodiscard]] static MenuItem button(std::string title, Action action) {
        return {Kind::Button, std::move(title), std::move(action)};
    }
    [[nodiscard]] static MenuItem separator() { return {Kind::Separator, {}, {}}; }
};

// A label that opens a native menu of the items below itself.
[[nodiscard]] View MenuButton(const View& label, std::vector<MenuItem> items, ButtonStyle style = {});

enum class SpinnerSize { Small, Mini };
inline constexpr double kSmallSpinner = 16;
inline constexpr double kMiniSpinner = 11;

// An indeterminate progress indicator; hosts give it frames while it is shown.
// Its colour is the surrounding foreground unless given.
[[nodiscard]] View Spinner(SpinnerSize size = SpinnerSize::Small, std::optional<Color> color = {});

// A view rebuilt whenever the wall-clock time since `anchor` crosses a
// multiple of `seconds`, for texts that show time; `build` receives the
// current time. A countdown to an end anchors on that end, so "剩余 5 分"
// turns to "4 分" on the second it changes, not up to a minute late.
[[nodiscard]] View Periodic(double seconds, std::function<View(async::WallTime now)> build,
                            async::WallTime anchor = {});

}  // namespace velbrin::view
