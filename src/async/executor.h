#pragma once

#include <cstdint>
#include <functional>

#include "async/clock.h"

namespace velbrin::async {

using TimerId = std::uint64_t;

// The place where every task of the program runs: one main thread, plus a
// pool for slow local work. Production runs on the GUI event loop; tests run
// on ManualLoop, whose clock is virtual.
class Executor {
public:
    virtual ~Executor() = default;

    // Runs fn on the main thread on a later turn of the loop.
    virtual void post(std::function<void()> fn) = 0;

    // Runs fn on the main thread once `after` has passed on the monotonic clock.
    virtual TimerId schedule(Duration after, std::function<void()> fn) = 0;
    virtual void cancelTimer(TimerId id) = 0;

    // Runs work on a worker thread, then done on the main thread.
    virtual void runInBackground(std::function<void()> work, std::function<void()> done) = 0;

    [[nodiscard]] virtual WallTime wallNow() const = 0;
    [[nodiscard]] virtual MonoTime monoNow() const = 0;

    // Operations that complete through outside events (network replies) tell the
    // executor they are in flight, so a virtual-time loop waits for them before
    // it lets time jump.
    virtual void beginExternal() {}
    virtual void endExternal() {}
};

// The executor that tasks, sleeps and clocks use. Set once by the program's
// entry point or by a test fixture.
Executor& current();
void setCurrent(Executor* executor);

[[nodiscard]] inline WallTime now() {
    return current().wallNow();
}
[[nodiscard]] inline MonoTime monoNow() {
    return current().monoNow();
}

// Keeps the executor told about one external operation for the holder's life.
class ExternalGuard {
public:
    ExternalGuard() { current().beginExternal(); }
    ~ExternalGuard() { current().endExternal(); }
    ExternalGuard(const ExternalGuard&) = delete;
    ExternalGuard& operator=(const ExternalGuard&) = delete;
};

}  // namespace velbrin::async
