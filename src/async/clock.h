#pragma once

#include <chrono>

namespace velbrin::async {

// Wall-clock instants. Microsecond resolution keeps year 1 ("distant past") and
// year 4000 in range, which a nanosecond system_clock cannot hold.
using WallTime = std::chrono::sys_time<std::chrono::microseconds>;

// Monotonic instants, measured from an executor-defined origin.
using Duration = std::chrono::milliseconds;
using MonoTime = std::chrono::time_point<std::chrono::steady_clock, Duration>;

inline Duration seconds(double s) {
    return Duration(static_cast<Duration::rep>(s * 1000.0 + (s >= 0 ? 0.5 : -0.5)));
}

inline double toSeconds(Duration d) {
    return static_cast<double>(d.count()) / 1000.0;
}

}  // namespace velbrin::async
