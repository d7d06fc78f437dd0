#pragma once

// The typed style sheet beside the palette: type sizes, the fonts made of
// them, the spacing steps, corner radii and the insets the pages repeat.
// Views name these instead of bare numbers, so one card reads like another.

#include "view/font.h"
#include "view/geometry.h"

namespace velbrin::ui {

// Type sizes in points, by the part a text plays. Fractional sizes are real sizes.
namespace type {
inline constexpr double badge = 8;       // the two-letter badge of a tool row
inline constexpr double small = 11;      // subtitles, link icons, the account's user line
inline constexpr double fine = 11.5;     // tags, pills, dates, small print
inline constexpr double body = 12;       // most texts, buttons and links
inline constexpr double notice = 12.5;   // the notice strip, back links, the header's menu
inline constexpr double name = 13;       // a person's or a machine's name; the sign-in button
inline constexpr double title = 14.5;    // the title of a pending card
inline constexpr double headline = 15;   // the figure of a card; a window's title
inline constexpr double page = 16;       // the title of a page that replaces the panel
inline constexpr double avatar = 17;     // the letter on an avatar
inline constexpr double countdown = 18;  // the restart countdown
}  // namespace type

// The fonts the pages use, as values for `.font(...)`.
namespace font {
using view::Design;
using view::FontSpec;
using view::Weight;
inline constexpr FontSpec badge{type::badge, Weight::Medium};
inline constexpr FontSpec small{type::small};
inline constexpr FontSpec smallMedium{type::small, Weight::Medium};
inline constexpr FontSpec fine{type::fine};
inline constexpr FontSpec fineMedium{type::fine, Weight::Medium};
inline constexpr FontSpec body{type::body};
inline constexpr FontSpec bodyMedium{type::body, Weight::Medium};
inline constexpr FontSpec notice{type::notice, Weight::Medium};
inline constexpr FontSpec name{type::name, Weight::Medium};
inline constexpr FontSpec title{type::title, Weight::Medium};
inline constexpr FontSpec headline{type::headline, Weight::Medium};
inline constexpr FontSpec page{type::page, Weight::Medium};
inline constexpr FontSpec avatar{type::avatar, Weight::Medium};
inline constexpr FontSpec countdown{type::countdown, Weight::Bold, Design::Monospaced};
}  // namespace font

// Spacing steps, in points, between and around the parts of a view.
namespace space {
inline constexpr double hairline = 1;  // a line's thickness; a pressed button's drop
inline constexpr double xxs = 2;       // line spacing of small print; a text's side inset
inline constexpr double xs = 3;        // a subtitle under its title
inline constexpr double s = 4;         // a label and its arrow
inline constexpr double row = 6;       // rows of a list; link pills
inline constexpr double mark = 7;      // a mark and its label; a bar under its figure
inline constexpr double m = 8;         // items of a row
inline constexpr double rule = 9;      // a rule under its content; a badge and its title
inline constexpr double l = 10;        // cards of a panel; a title under a card's top row
inline constexpr double xl = 12;       // the side insets of a card
inline constexpr double panel = 14;    // the side insets of the panel
inline constexpr double section = 18;  // sections of a tool window
}  // namespace space

// Corner radii, in points (continuous corners).
namespace radius {
inline constexpr double card = 16;       // a `Card` that names none
inline constexpr double panelCard = 14;  // the cards of the panels; detail cards
inline constexpr double block = 12;      // status blocks of the tool windows
inline constexpr double notice = 10;     // the notice strip and alert boxes
inline constexpr double button = 15;     // a 30-point button
}  // namespace radius

// Insets the pages repeat.
namespace inset {
using view::Insets;
inline constexpr Insets panelCard{.top = 10, .leading = 12, .bottom = 11, .trailing = 12};
inline constexpr Insets notice{.top = 9, .leading = 12, .bottom = 9, .trailing = 12};
inline constexpr Insets alert{.top = 7, .leading = 9, .bottom = 7, .trailing = 9};
inline constexpr Insets statusBlock{.top = 9, .leading = 12, .bottom = 9, .trailing = 12};
inline constexpr Insets detailCard{.top = 11, .leading = 13, .bottom = 12, .trailing = 13};
inline constexpr Insets chip{.top = 3, .leading = 9, .bottom = 3, .trailing = 9};
inline constexpr Insets goButton{.top = 3, .leading = 10, .bottom = 3, .trailing = 10};
inline constexpr Insets primaryLabel{.leading = 18, .trailing = 14};
inline constexpr Insets miniLabel{.leading = 12, .trailing = 12};
}  // namespace inset

}  // namespace velbrin::ui
