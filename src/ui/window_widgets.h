#pragma once

// The tool windows' own widgets, distinct from the panel's controls. All are
// stateless: each draws what its inputs say and calls the actions it is given.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/palette.h"
#include "view/controls.h"
#include "view/view.h"

namespace velbrin::ui {

using view::View;

// ---- texts -----------------------------------------------------------------

// The window's heading: 15-point medium ink, at least 21 high.
[[nodiscard]] View WinTitle(std::string text);
// A paragraph in 12-point ink2, line spacing 4.8; a mini spinner before the
// first line when `spin`.
[[nodiscard]] View Lead(std::string text, bool spin = false);
// Small print: 11.5-point ink3, line spacing 3.
[[nodiscard]] View Fine(std::string text);

// ---- blocks ----------------------------------------------------------------

// A full-width rounded block tinted by kind: a header row (spinner, title),
// then the text as a paragraph when not empty, then `extra`.
struct StBlock {
    enum class Kind { info, ok, warn };
    Kind kind = Kind::info;
    std::string title;
    std::string text;
    bool spin = false;
    View extra;
    [[nodiscard]] View view() const;
    operator View() const { return view(); }  // NOLINT(google-explicit-constructor)
};

// A column of marked lines, 6 apart.
struct CheckList {
    enum class Mark { ok, now, dim, warn };
    std::vector<std::pair<Mark, std::string>> items;
    [[nodiscard]] View view() const;
    operator View() const { return view(); }  // NOLINT(google-explicit-constructor)
};

// One row of steps with their markers and connectors between them; `now` is
// 1-based (0: all to come; past the last: all done).
[[nodiscard]] View StepBar(int now, const std::vector<std::string>& names);
// Exactly three phases, each a name over a short subtitle.
[[nodiscard]] View PhaseBar(int now, const std::vector<std::string>& names, const std::vector<std::string>& wh);

// A white card of key-value rows with an optional header and content below.
struct DtCard {
    struct Row {
        std::string key;
        std::string value;
        bool dim = false;
    };
    std::optional<std::string> title;
    std::optional<std::pair<std::string, Color>> state;
    std::vector<Row> rows;
    double keyWidth = 56;
    View extra;
    [[nodiscard]] View view() const;
    operator View() const { return view(); }  // NOLINT(google-explicit-constructor)
};

// A 7-high progress capsule filled to `frac` (clamped to 0...1).
[[nodiscard]] View BkBar(double frac);

// An inline yes/no question on the attention tint.
[[nodiscard]] View Confirm(std::string title, std::string text, std::string yes, view::Action onNo, view::Action onYes);

// ---- buttons ---------------------------------------------------------------

// The main buttons of the tool windows: 30 high, radius 15, hugging the
// label; filled ink, or white with `line`; grey while disabled.
[[nodiscard]] view::ButtonStyle WinButtonStyle(bool line = false);
[[nodiscard]] View WinButton(std::string title, view::Action action, bool line = false, bool enabled = true);
// A 26-high capsule; ink label on white with `line`, white on ink without.
[[nodiscard]] view::ButtonStyle SmallButtonStyle(bool line = false);
[[nodiscard]] View SmallButton(std::string title, view::Action action, bool line = false);
// Underlined 12-point ink2 text as a plain button.
[[nodiscard]] View UnderlineLink(std::string text, view::Action action);

}  // namespace velbrin::ui
