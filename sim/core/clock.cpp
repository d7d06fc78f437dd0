/*
 * Implements SimClock. Wall dates are the real source plus the skipped seconds, while machine
 * seconds scale real elapsed time by the factor and then add the skips; free helpers do date
 * arithmetic in microseconds and formatting.
 */
#include "sim/core/clock.h"

#include <chrono>

#include "sys/iso8601.h"

namespace velbrin::sim {

namespace {
WallTime systemNow() {
    return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}
}  // namespace

// start_ is read from real_, which is declared first and so is already set; a negative factor
// becomes 0, which freezes the machines.
SimClock::SimClock(double factor, RealSource real)
    : real_(real ? std::move(real) : RealSource(systemNow)), start_(real_()), factor_(factor < 0 ? 0 : factor) {}

WallTime SimClock::now() const {
    return plusSeconds(real_(), advanced_);
}

double SimClock::machineSeconds() const {
    return factor_ * secondsBetween(start_, real_()) + advanced_;
}

void SimClock::advance(double seconds) {
    if (seconds > 0) advanced_ += seconds;
}

double SimClock::wallSpan(double machine) const {
    return factor_ > 0 ? machine / factor_ : machine;
}

double SimClock::realDelay(double machine) const {
    return factor_ > 0 ? machine / factor_ : 0;
}

WallTime plusSeconds(WallTime t, double seconds) {
    // Fractions below a microsecond are truncated.
    return t + std::chrono::microseconds(static_cast<long long>(seconds * 1e6));
}

double secondsBetween(WallTime from, WallTime to) {
    return std::chrono::duration<double>(to - from).count();
}

std::string iso(WallTime t) {
    return sys::formatInternetDateTime(t);
}

}  // namespace velbrin::sim
