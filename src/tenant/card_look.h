#pragma once

// Looks the tenant cards derive from the model and the clock.

#include <chrono>
#include <optional>
#include <string>

#include "async/clock.h"
#include "tenant/fmt.h"
#include "tenant/labels.h"
#include "ui/palette.h"
#include "view/color.h"

namespace velbrin::tenant {

class TenantModel;

// The identity's accent line: idTrialLine for a trial, else idMonthLine.
[[nodiscard]] ui::Color identityLine(const TenantModel& model);
// The avatar gradient `idFill` names.
[[nodiscard]] const view::LinearGradient& identityGradient(IdFill fill);

// "HH:mm" of an instant in the system's time zone.
[[nodiscard]] std::string clockTime(async::WallTime t);
// The instant a countdown to `end` (Fmt::left) is anchored on: its text
// turns just after each whole minute before `end`, when the truncated
// remaining time drops below it, so the redraw comes a moment after.
[[nodiscard]] inline async::WallTime countdownAnchor(async::WallTime end) {
    return end + std::chrono::milliseconds(1);
}
// Seconds from `from` to `to` (negative when `to` is earlier).
[[nodiscard]] double secondsBetween(async::WallTime from, async::WallTime to);
// An integer with its thousands grouped as zh_CN writes them: "12,800".
[[nodiscard]] std::string grouped(std::int64_t n);
// The first two dot-separated parts of a version, empty parts dropped ("15.3.1" → "15.3").
[[nodiscard]] std::string majorMinor(const std::string& version);

}  // namespace velbrin::tenant
