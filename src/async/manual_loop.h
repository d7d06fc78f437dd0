#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

#include "async/executor.h"

namespace velbrin::async {

// An executor on virtual time, for tests. Posted work and due timers run on
// the calling thread when the test lets the loop run; the monotonic clock only
// moves when the test advances it, so minutes of polling cost microseconds.
//
// Outside events (network replies, worker threads) still take real time. While
// any is in flight the loop waits for it, pumping `externalPump` when set, for
// at most `realGrace`; only then does virtual time move on to the next timer
// (which is how a request that never answers meets its virtual time-out).
class ManualLoop : public Executor {
public:
    explicit ManualLoop(WallTime wallStart = defaultWallStart());
    ~ManualLoop() override;

    static WallTime defaultWallStart();

    void post(std::function<void()> fn) override;
    TimerId schedule(Duration after, std::function<void()> fn) override;
    void cancelTimer(TimerId id) override;
    void runInBackground(std::function<void()> work, std::function<void()> done) override;
    [[nodiscard]] WallTime wallNow() const override;
    [[nodiscard]] MonoTime monoNow() const override;
    void beginExternal() override;
    void endExternal() override;

    // Runs work already posted, without waiting for anything or moving time.
    void runPosted() { runReady(); }
    // Runs everything due now, waiting for outside events in flight.
    void runUntilIdle() { advance(Duration(0)); }
    // Lets `d` of virtual time pass, running everything that falls due.
    void advance(Duration d);
    void advanceSeconds(double s) { advance(seconds(s)); }
    // Runs until pred holds or `cap` of virtual time has passed; returns pred().
    bool runUntil(const std::function<bool()>& pred, Duration cap = std::chrono::hours(24));

    // Moves only the wall clock, as when the machine sleeps.
    void jumpWall(Duration d) { wallOffset_ += d; }

    // Processes outside events for up to the given real time.
    void setExternalPump(std::function<void(Duration)> pump) { pump_ = std::move(pump); }
    void setRealGrace(Duration grace) { grace_ = grace; }

    [[nodiscard]] std::size_t pendingTimers() const { return timers_.size(); }

private:
    bool runReady();
    bool waitForOutside();
    bool outsidePending() const;

    struct Timer {
        TimerId id;
        std::function<void()> fn;
    };

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> ready_;
    int background_ = 0;  // guarded by mutex_

    std::multimap<std::pair<MonoTime, TimerId>, std::function<void()>> timers_;
    std::map<TimerId, MonoTime> timerDue_;
    TimerId nextId_ = 1;
    MonoTime mono_{};
    WallTime wallStart_;
    Duration wallOffset_{0};
    int external_ = 0;
    std::function<void(Duration)> pump_;
    Duration grace_{std::chrono::milliseconds(1500)};
};

}  // namespace velbrin::async
