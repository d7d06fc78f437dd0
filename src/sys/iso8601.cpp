/*
 * Reads and writes RFC 3339 date-times as microsecond wall times. parseInternetDateTime checks the
 * fixed 19-character date and time, then an optional fraction, then a required Z or ±hh:mm offset,
 * and builds the instant through chrono calendar types. decodeDate tries with a fraction, then
 * without, then falls back to distantPast. formatInternetDateTime always writes UTC with a Z, so
 * an offset read in is folded into the instant and not kept.
 */
#include "sys/iso8601.h"

#include <chrono>
#include <cstdio>

namespace velbrin::sys {

using namespace std::chrono;

namespace {

// Reads exactly n ASCII digits at pos into out and fails, leaving out untouched, when the text is
// too short or a character is not a digit; callers ask for at most four digits, so v cannot
// overflow.
bool digits(std::string_view s, std::size_t pos, std::size_t n, int& out) {
    if (pos + n > s.size()) return false;
    int v = 0;
    for (std::size_t i = 0; i < n; ++i) {
        char c = s[pos + i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

}  // namespace

std::optional<async::WallTime> parseInternetDateTime(std::string_view s, bool withFraction) {
    int y, mo, d, h, mi, sec;
    // digits(s, 0, 4) bounds-checks itself and runs first; the size test right after it makes
    // every fixed index up to 18 safe, e.g. "2026-11-20T08:30:00Z" has 20 characters.
    if (!digits(s, 0, 4, y) || s.size() < 19 || s[4] != '-' || !digits(s, 5, 2, mo) || s[7] != '-' ||
        !digits(s, 8, 2, d) || (s[10] != 'T' && s[10] != 't') || !digits(s, 11, 2, h) || s[13] != ':' ||
        !digits(s, 14, 2, mi) || s[16] != ':' || !digits(s, 17, 2, sec)) {
        return std::nullopt;
    }
    std::size_t pos = 19;
    microseconds fraction{0};
    if (pos < s.size() && s[pos] == '.') {
        if (!withFraction) return std::nullopt;
        ++pos;
        std::size_t start = pos;
        long long micros = 0;
        int taken = 0;
        // Only the first six digits are kept and the rest are read past, so ".1234567" gives
        // 123456 microseconds.
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
            if (taken < 6) {
                micros = micros * 10 + (s[pos] - '0');
                ++taken;
            }
            ++pos;
        }
        if (pos == start) return std::nullopt;
        // Scales a short fraction up to microseconds: ".25" reads as 25 and becomes 250000.
        while (taken < 6) {
            micros *= 10;
            ++taken;
        }
        fraction = microseconds(micros);
    } else if (withFraction) {
        return std::nullopt;
    }
    // A zone designator is required, so text ending right after the seconds or the fraction is
    // refused.
    if (pos >= s.size()) return std::nullopt;
    minutes offset{0};
    if (s[pos] == 'Z' || s[pos] == 'z') {
        ++pos;
    } else if (s[pos] == '+' || s[pos] == '-') {
        int oh, om;
        int sign = s[pos] == '-' ? -1 : 1;
        // The pos + 3 test keeps s[pos + 3] in range, and digits checks its own bounds; "+08:00"
        // gives 480 minutes, subtracted below, so 08:30+08:00 becomes 00:30 UTC.
        if (!digits(s, pos + 1, 2, oh) || pos + 3 >= s.size() || s[pos + 3] != ':' || !digits(s, pos + 4, 2, om) ||
            oh > 23 || om > 59) {
            return std::nullopt;
        }
        offset = minutes(sign * (oh * 60 + om));
        pos += 6;
    } else {
        return std::nullopt;
    }
    // Anything after the zone designator, such as a trailing space, is refused.
    if (pos != s.size()) return std::nullopt;

    year_month_day ymd{year(y), month(static_cast<unsigned>(mo)), day(static_cast<unsigned>(d))};
    // ymd.ok() refuses dates such as 30 February, or 29 February outside a leap year.
    if (!ymd.ok() || h > 23 || mi > 59 || sec > 60) return std::nullopt;
    // Second 60 (a leap second) reads as the first second of the next minute.
    auto t = sys_days(ymd) + hours(h) + minutes(mi) + seconds(sec) - offset;
    // Only instants that are written back with a four-digit year are taken,
    // so that every date read here reads back equal once written.
    if (t < sys_days(year(0) / January / 1) || t >= sys_days(year(10000) / January / 1)) return std::nullopt;
    // The fraction is added after the range test, so it can only push an instant by under a
    // second.
    return async::WallTime(duration_cast<microseconds>(t.time_since_epoch()) + fraction);
}

async::WallTime distantPast() {
    return async::WallTime(duration_cast<microseconds>(sys_days(year(1) / January / 1).time_since_epoch()));
}

async::WallTime decodeDate(std::string_view text) {
    if (auto t = parseInternetDateTime(text, true)) return *t;
    if (auto t = parseInternetDateTime(text, false)) return *t;
    return distantPast();
}

std::string formatInternetDateTime(async::WallTime t, bool withFraction) {
    // floor rounds toward the past, so an instant before 1970 still gets a non-negative time of
    // day; milliseconds are truncated, not rounded.
    auto day = floor<days>(t);
    year_month_day ymd(day);
    auto tod = t - day;
    auto h = duration_cast<hours>(tod);
    auto m = duration_cast<minutes>(tod - h);
    auto s = duration_cast<seconds>(tod - h - m);
    auto ms = duration_cast<milliseconds>(tod - h - m - s);
    // The year is written with %04d, which holds four digits for every instant that
    // parseInternetDateTime accepts.
    char buf[48];
    if (withFraction) {
        std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(ymd.year()),
                      static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), static_cast<int>(h.count()),
                      static_cast<int>(m.count()), static_cast<int>(s.count()), static_cast<int>(ms.count()));
    } else {
        std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(ymd.year()),
                      static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), static_cast<int>(h.count()),
                      static_cast<int>(m.count()), static_cast<int>(s.count()));
    }
    return buf;
}

}  // namespace velbrin::sys
