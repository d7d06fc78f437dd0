#pragma once

// Wall-clock instants seen in the system's time zone, and date patterns
// formatted in the locale zh_CN.

#include <cstdint>
#include <string>
#include <string_view>

#include "async/clock.h"

namespace velbrin::sys {

struct LocalDateTime {
    int year = 1;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    std::int64_t dayNumber = 0;  // consecutive days (Julian day), for "today" and "tomorrow"
};

// The instant in the system's current time zone.
[[nodiscard]] LocalDateTime toLocal(async::WallTime t);
// The instant at this local date and time of the system's time zone (a time
// that a clock change skips moves forward).
[[nodiscard]] async::WallTime fromLocal(int year, int month, int day, int hour, int minute, int second = 0);
// A date pattern ("M 月 d 日 HH:mm", "MM-dd HH:mm") in zh_CN, system time zone.
[[nodiscard]] std::string formatLocal(async::WallTime t, std::string_view pattern);

}  // namespace velbrin::sys
