#pragma once

// How the tenant panel and the tool windows word sizes, times and durations.
// Dates read in the locale zh_CN and the system's time zone.

#include <cstdint>
#include <string>

#include "async/clock.h"

namespace velbrin::tenant {

struct Fmt {
    // Decimal units: "1 MB" (at least), "12 GB", "1.5 TB".
    [[nodiscard]] static std::string bytes(std::int64_t n);
    // "今天 08:30", "明天 08:30", "11 月 20 日 08:30".
    [[nodiscard]] static std::string when(async::WallTime date);
    // The same, with today being the day of `seenAt`: for a text shown later.
    [[nodiscard]] static std::string when(async::WallTime date, async::WallTime seenAt);
    // "2 天 3 小时", "5 小时 12 分", "0 分".
    [[nodiscard]] static std::string left(double seconds);
    // "今天 08:30", "11-20 08:30".
    [[nodiscard]] static std::string backupTime(async::WallTime date);
    // "刚刚", "5 分钟前", "72 小时前".
    [[nodiscard]] static std::string ago(async::WallTime date);
};

}  // namespace velbrin::tenant
