// The values the views derive from the upgrade record.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "sys/iso8601.h"
#include "update/os_upgrade.h"
#include "update/version.h"

namespace velbrin::update {

namespace {

// Beyond any real amount; rounding a larger value to an integer is undefined.
constexpr double kLargestAmount = 1e15;

// One decimal below 10, else a whole number ("1.5", "12").
std::string amount(double v) {
    char buf[64];
    // The clamp keeps llround within range: a value of 1e20 prints as "1000000000000000".
    v = std::min(v, kLargestAmount);
    // One decimal below 10, a whole number from 10 up: 1.5 gives "1.5", and 12.4 gives "12".
    if (v < 10) {
        std::snprintf(buf, sizeof buf, "%.1f", v);
    } else {
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(std::llround(v)));
    }
    return buf;
}

std::string gb(std::int64_t bytes) {
    // Uses decimal gigabytes, so 1,500,000,000 bytes gives "1.5".
    return amount(static_cast<double>(bytes) / 1e9);
}

}  // namespace

std::string shortOS(const std::string& version) {
    std::string out;
    int taken = 0;
    std::string_view rest = version;
    // Takes at most two non-empty parts. For "15..3.1" the parts are "15", then "" (skipped), then
    // "3", giving "15.3"; "15" alone gives "15".
    while (taken < 2 && !rest.empty()) {
        auto dot = rest.find('.');
        auto part = rest.substr(0, dot);
        if (!part.empty()) {
            // The post-increment puts a dot only before the second part kept.
            if (taken++) out += '.';
            out += part;
        }
        // The break is needed because dot + 1 would wrap to zero at npos, and the loop would never
        // advance.
        if (dot == std::string_view::npos) break;
        rest.remove_prefix(dot + 1);
    }
    return out;
}

bool OSUpgrade::active() const {
    static constexpr std::string_view kActive[] = {"requested", "downloading", "downloaded", "ready", "installing"};
    return std::find(std::begin(kActive), std::end(kActive), report_.state) != std::end(kActive);
}

bool OSUpgrade::older(const std::optional<std::string>& than) const {
    return than && compareNumeric(here_, *than) < 0;
}

std::optional<double> OSUpgrade::fraction() const {
    const auto& r = report_;
    // Byte counts win when total is positive, which also rules out dividing by zero: 3e9 of 12e9
    // gives 0.25, and a count above the total is capped at 1.
    if (r.downloaded && r.total && *r.total > 0) {
        return std::min(static_cast<double>(*r.downloaded) / static_cast<double>(*r.total), 1.0);
    }
    // A value above 1 is read as a percentage (42 gives 0.42); exactly 1 stays a full fraction.
    if (r.percent) return *r.percent > 1 ? *r.percent / 100 : *r.percent;
    return std::nullopt;
}

std::string OSUpgrade::downloadLine() const {
    const auto& r = report_;
    // A missing count shows as 0. With 1.5e9 of 12e9 bytes at 8.3e6 B/s, the line reads "已下载 1.5 /
    // 12 GB · 8.3 MB/s".
    std::string line = "已下载 " + gb(r.downloaded.value_or(0));
    if (r.total) line += " / " + gb(*r.total);
    line += " GB";
    // A speed of zero or below leaves out the rate.
    if (r.speed && *r.speed > 0) line += " · " + amount(*r.speed / 1e6) + " MB/s";
    return line;
}

std::string OSUpgrade::atTime() const {
    if (!report_.deadline) return "";
    // Flooring to whole seconds before localtime_r gives the local hour and minute; a conversion
    // failure yields "".
    const auto secs = std::chrono::floor<std::chrono::seconds>(*report_.deadline).time_since_epoch().count();
    const std::time_t t = static_cast<std::time_t>(secs);
    std::tm local{};
    if (!::localtime_r(&t, &local)) return "";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", local.tm_hour, local.tm_min);
    return buf;
}

std::string OSUpgrade::countdown(async::WallTime now) const {
    // No deadline counts as no time left. A past deadline goes negative and is clamped to "0:00",
    // while 125 seconds left reads "2:05".
    const auto left = report_.deadline ? *report_.deadline - now : async::WallTime::duration(0);
    const auto secs = std::max<long long>(std::chrono::duration_cast<std::chrono::seconds>(left).count(), 0);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld:%02lld", secs / 60, secs % 60);
    return buf;
}

nlohmann::json OSUpgrade::statusJson() const {
    // Each absent optional becomes JSON null.
    auto orNull = [](const auto& v) { return v ? nlohmann::json(*v) : nlohmann::json(nullptr); };
    const auto& r = report_;
    return {
        {"state", r.state},
        {"target", orNull(r.target)},
        {"percent", orNull(r.percent)},
        {"downloaded", orNull(r.downloaded)},
        {"total", orNull(r.total)},
        {"speed", orNull(r.speed)},
        {"failure", orNull(r.failure)},
        {"deadline", r.deadline ? nlohmann::json(sys::formatInternetDateTime(*r.deadline)) : nlohmann::json(nullptr)},
        {"busy", busy_},
        {"watching", watching_},
        {"active", active()},
        {"here", here_},
        {"fraction", orNull(fraction())},
        {"downloadLine", downloadLine()},
        {"atTime", atTime()},
        {"countdown", countdown()},
    };
}

}  // namespace velbrin::update
