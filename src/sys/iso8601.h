#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "async/clock.h"

namespace velbrin::sys {

// RFC 3339 internet date-time: "2026-11-20T08:30:00Z" or with an offset
// "+08:00". With `withFraction` a fraction of the second (".250") is required;
// without it a fraction is refused. Second 60 (a leap second) is read as the
// next second; an instant before year 0000 or after 9999 in UTC is refused.
std::optional<async::WallTime> parseInternetDateTime(std::string_view text, bool withFraction);

// Year 1, 1 January, 00:00:00 UTC.
async::WallTime distantPast();

// The program's date rule for outside documents: with fraction, then without,
// then the distant past. Never fails.
async::WallTime decodeDate(std::string_view text);

// "2026-11-20T08:30:00Z" (UTC); with `withFraction`, milliseconds are added.
std::string formatInternetDateTime(async::WallTime t, bool withFraction = false);

}  // namespace velbrin::sys
