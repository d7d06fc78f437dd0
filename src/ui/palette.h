#pragma once

// The colours and gradient fills every view draws with.

#include <cstdint>

#include "view/color.h"

namespace velbrin::ui {

using view::Color;

// 0xRRGGBB as an opaque colour; the top byte is ignored.
[[nodiscard]] constexpr Color hex(std::uint32_t value) {
    return Color::hex(value);
}

inline constexpr Color white = view::kWhite;
inline constexpr Color black = view::kBlack;
inline constexpr Color clear = view::kClear;

inline constexpr Color rmBg = hex(0xF7F7F5);                 // background of the menu-bar panel
inline constexpr Color ink = hex(0x111113);                  // primary text; the primary button
inline constexpr Color ink2 = hex(0x55555C);                 // secondary text, section headings, default tag text
inline constexpr Color ink3 = hex(0x8E8E96);                 // hints; a disabled primary button's label
inline constexpr Color rmText = hex(0x3A3A40);               // body text on tints; the line button's label
inline constexpr Color rmLine = hex(0x111113).opacity(0.1);  // hairlines
inline constexpr Color rmGreen = hex(0xDCF5E5);              // good states
inline constexpr Color rmYellow = hex(0xFDEDCF);             // states that need attention; the go button
inline constexpr Color rmPeach = hex(0xFDEDCF);              // the same colour as rmYellow, by another name
inline constexpr Color rmPink = hex(0xFDE3E3);               // bad states
inline constexpr Color rmButter = hex(0xF4F4F2);             // neutral light fill; a pressed line button
inline constexpr Color rmSky = hex(0xEEF4FF);                // light blue fill
inline constexpr Color okInk = hex(0x15803D);                // text on rmGreen
inline constexpr Color warnInk = hex(0xB45309);              // text on rmYellow / rmPeach
inline constexpr Color badInk = hex(0xB91C1C);               // text on rmPink
inline constexpr Color warnDot = hex(0xF59E0B);              // warning status dot
inline constexpr Color idTrialLine = hex(0xFF8FAB);          // accent of the trial identity
inline constexpr Color idMonthLine = hex(0x6EA8FF);          // accent of the monthly identity

// Three-stop fills from the top-leading to the bottom-trailing corner.
extern const view::LinearGradient idWeek;
extern const view::LinearGradient idMonth;
extern const view::LinearGradient idTrial;

// The text colour that goes on a tint: okInk on rmGreen, warnInk on
// rmYellow (= rmPeach), badInk on rmPink, ink2 on anything else.
[[nodiscard]] Color statusInk(Color fill);

}  // namespace velbrin::ui
