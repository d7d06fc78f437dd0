#pragma once

#include <functional>
#include <string>

#include "async/clock.h"

namespace velbrin::sim {

using WallTime = async::WallTime;

// The simulators' clock. Dates follow the real clock plus whatever the control
// endpoint has skipped ahead, so the program's own countdowns stay right. The
// state machines run on "machine seconds", which pass `factor` times as fast
// as real ones, so a demo can watch a long download finish in a minute.
// Factor 0 freezes the machines: only advance() moves them, which is how tests
// drive them step by step without waiting.
class SimClock {
public:
    using RealSource = std::function<WallTime()>;

    explicit SimClock(double factor = 1.0, RealSource real = {});

    [[nodiscard]] WallTime now() const;
    [[nodiscard]] double machineSeconds() const;
    [[nodiscard]] double factor() const { return factor_; }
    void advance(double seconds);

    // Wall seconds in which `machine` machine seconds pass: how far ahead to
    // date an event the machines will reach. Frozen time counts one for one,
    // since only advance() moves it and that moves both alike.
    [[nodiscard]] double wallSpan(double machine) const;
    // Real seconds to wait for `machine` machine seconds; none when frozen.
    [[nodiscard]] double realDelay(double machine) const;

private:
    RealSource real_;
    WallTime start_;
    double factor_;
    double advanced_ = 0;
};

WallTime plusSeconds(WallTime t, double seconds);
[[nodiscard]] double secondsBetween(WallTime from, WallTime to);
// "2026-11-20T08:30:00Z", the form the program decodes first-hand.
std::string iso(WallTime t);

}  // namespace velbrin::sim
