/*
 * Turns byte counts, instants and durations into the short Chinese texts the tenant views show.
 * The day-relative functions share relativeDay, which compares local calendar days. The functions
 * given no reference moment read the clock through async::now.
 */
#include "tenant/fmt.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>

#include "async/executor.h"
#include "sys/local_time.h"

namespace velbrin::tenant {

namespace {

// Formats one double into a fixed 64-byte buffer; snprintf truncates anything longer.
std::string printf1(const char* format, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

std::string printfInt(const char* format, long long v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// Whole seconds between two instants, truncated toward zero.
long long wholeSeconds(async::WallTime from, async::WallTime to) {
    return std::chrono::duration_cast<std::chrono::seconds>(to - from).count();
}

// "今天 08:30" when the date is on the day of `seenAt` (or the next, with
// `tomorrow`), else none.
std::optional<std::string> relativeDay(async::WallTime date, bool tomorrow, async::WallTime seenAt) {
    // Day numbers rather than elapsed time, so 23:50 and 00:10 the next day are one day apart.
    const auto day = sys::toLocal(date).dayNumber;
    const auto today = sys::toLocal(seenAt).dayNumber;
    if (day == today) return "今天 " + sys::formatLocal(date, "HH:mm");
    if (tomorrow && day == today + 1) return "明天 " + sys::formatLocal(date, "HH:mm");
    return std::nullopt;
}

}  // namespace

// Worked: 1.5e12 gives "1.5 TB", 2e12 gives "2 TB", and 12.4e9 rounds to "12 GB". The terabyte
// branch keeps a decimal only when the value is not whole.
std::string Fmt::bytes(std::int64_t n) {
    if (n >= 1'000'000'000'000) {
        const double x = static_cast<double>(n) / 1e12;
        if (x != std::floor(x)) return printf1("%.1f TB", x);
        return printfInt("%lld TB", static_cast<long long>(x));
    }
    if (n < 1'000'000'000) {
        long long m = std::llround(static_cast<double>(n) / 1e6);
        // Zero, negative and any count that rounds below 2 MB all read "1 MB", so a size never
        // shows as 0.
        if (m < 2) m = 1;
        return printfInt("%lld MB", m);
    }
    return printfInt("%lld GB", std::llround(static_cast<double>(n) / 1e9));
}

std::string Fmt::when(async::WallTime date) {
    return when(date, async::now());
}

std::string Fmt::when(async::WallTime date, async::WallTime seenAt) {
    if (auto text = relativeDay(date, true, seenAt)) return *text;
    return sys::formatLocal(date, "M 月 d 日 HH:mm");
}

std::string Fmt::left(double seconds) {
    // NaN and negative values count as nothing left; absurdly large ones are capped.
    long long s = 0;
    if (seconds > 0) s = seconds < 9e15 ? static_cast<long long>(seconds) : 9'000'000'000'000'000LL;
    // Hours within the current day and minutes within the current hour: 97,380 s gives 1 day 3
    // hours, 18,720 s gives 5 hours 12 minutes, and 59 s gives 0 minutes.
    const long long hours = (s % 86'400) / 3'600;
    const long long minutes = (s % 3'600) / 60;
    if (s >= 86'400) return std::to_string(s / 86'400) + " 天 " + std::to_string(hours) + " 小时";
    if (s % 86'400 >= 3'600) return std::to_string(hours) + " 小时 " + std::to_string(minutes) + " 分";
    return std::to_string(minutes) + " 分";
}

std::string Fmt::backupTime(async::WallTime date) {
    // Unlike when, there is no "明天" form: a next-day time falls through to the month-day format.
    if (auto text = relativeDay(date, false, async::now())) return *text;
    return sys::formatLocal(date, "MM-dd HH:mm");
}

std::string Fmt::ago(async::WallTime date) {
    // A date in the future gives a negative count and reads as "刚刚". 4,000 s reads as 1 hour and
    // 3,599 s as 59 minutes.
    const long long e = wholeSeconds(date, async::now());
    if (e < 60) return "刚刚";
    if (e >= 3'600) return std::to_string(e / 3'600) + " 小时前";
    return std::to_string(e / 60) + " 分钟前";
}

}  // namespace velbrin::tenant
