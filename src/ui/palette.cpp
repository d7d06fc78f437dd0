/*
 * Defines the three identity gradients and statusInk, which picks a tint's text colour by exact
 * colour equality.
 */
#include "ui/palette.h"

namespace velbrin::ui {

const view::LinearGradient idWeek = view::LinearGradient::even({hex(0xE2FBEF), hex(0x86DCB6), hex(0xB9E4FF)});
const view::LinearGradient idMonth = view::LinearGradient::even({hex(0xE3F0FF), hex(0x8FBFFF), hex(0xB9C8FF)});
const view::LinearGradient idTrial = view::LinearGradient::even({hex(0xFFE0CC), hex(0xFF9DB6), hex(0xD5CCFF)});

// The comparison is exact, so a tint at another opacity falls through to ink2. rmYellow and
// rmPeach hold the same value, and either one matches.
Color statusInk(Color fill) {
    if (fill == rmGreen) return okInk;
    if (fill == rmYellow || fill == rmPeach) return warnInk;
    if (fill == rmPink) return badInk;
    return ink2;
}

}  // namespace velbrin::ui
