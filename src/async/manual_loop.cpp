/*
 * Runs a test event loop on virtual time: posted work and worker completions queue under mutex_,
 * while timers wait in a map ordered by due time and id. Only advance moves mono_, stepping it to
 * each timer's due time as that timer fires; before each step it drains ready work and waits up to
 * the real grace for workers or external operations.
 */
#include "async/manual_loop.h"

#include <thread>

namespace velbrin::async {

using namespace std::chrono;

ManualLoop::ManualLoop(WallTime wallStart) : wallStart_(wallStart) {}

ManualLoop::~ManualLoop() {
    // Worker threads post back into this loop; let them finish first.
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return background_ == 0; });
}

WallTime ManualLoop::defaultWallStart() {
    // 2026-11-20T00:00:00Z: a fixed, readable instant for tests.
    return WallTime(seconds(1795132800));
}

void ManualLoop::post(std::function<void()> fn) {
    {
        std::lock_guard lock(mutex_);
        ready_.push_back(std::move(fn));
    }
    cv_.notify_all();
}

TimerId ManualLoop::schedule(Duration after, std::function<void()> fn) {
    TimerId id = nextId_++;
    // A negative delay is clamped, so the timer is due at the current virtual time and fires on
    // the next advance.
    MonoTime due = mono_ + (after.count() < 0 ? Duration(0) : after);
    // Keying by (due, id) makes timers due at the same time fire in scheduling order; timerDue_
    // lets cancelTimer rebuild that key.
    timers_.emplace(std::make_pair(due, id), std::move(fn));
    timerDue_[id] = due;
    return id;
}

void ManualLoop::cancelTimer(TimerId id) {
    auto it = timerDue_.find(id);
    if (it == timerDue_.end()) return;
    timers_.erase(std::make_pair(it->second, id));
    timerDue_.erase(it);
}

void ManualLoop::runInBackground(std::function<void()> work, std::function<void()> done) {
    {
        std::lock_guard lock(mutex_);
        ++background_;
    }
    std::thread([this, work = std::move(work), done = std::move(done)]() mutable {
        work();
        {
            std::lock_guard lock(mutex_);
            // Completion rides the ready queue, so done runs on whichever thread next calls
            // runReady, never on the worker.
            ready_.push_back(std::move(done));
            --background_;
        }
        cv_.notify_all();
    }).detach();
}

WallTime ManualLoop::wallNow() const {
    // Example: started at W, after advancing 5 s and jumpWall(60 s), wallNow is W + 65 s.
    return wallStart_ + duration_cast<microseconds>(mono_.time_since_epoch()) + wallOffset_;
}

MonoTime ManualLoop::monoNow() const {
    return mono_;
}

void ManualLoop::beginExternal() {
    ++external_;
}
void ManualLoop::endExternal() {
    if (external_ > 0) --external_;
}

bool ManualLoop::runReady() {
    bool ran = false;
    for (;;) {
        std::function<void()> fn;
        {
            std::lock_guard lock(mutex_);
            if (ready_.empty()) break;
            fn = std::move(ready_.front());
            ready_.pop_front();
        }
        fn();
        ran = true;
    }
    return ran;
}

bool ManualLoop::outsidePending() const {
    std::lock_guard lock(mutex_);
    return external_ > 0 || background_ > 0;
}

bool ManualLoop::waitForOutside() {
    auto deadline = steady_clock::now() + grace_;
    while (steady_clock::now() < deadline) {
        {
            std::unique_lock lock(mutex_);
            if (!ready_.empty()) return true;
            if (external_ == 0 && background_ == 0) return false;
            // Pump only for external operations; workers alone are waited on through the condition
            // variable, which their completion notifies.
            if (!pump_ || external_ == 0) {
                cv_.wait_for(lock, milliseconds(10), [this] { return !ready_.empty() || background_ == 0; });
                continue;
            }
        }
        pump_(milliseconds(10));
    }
    std::lock_guard lock(mutex_);
    return !ready_.empty();
}

void ManualLoop::advance(Duration d) {
    MonoTime target = mono_ + d;
    for (;;) {
        if (runReady()) continue;
        if (outsidePending() && waitForOutside()) continue;
        if (pump_) pump_(Duration(0));
        if (runReady()) continue;
        // Example: at 0 with timers at 3 s and 12 s, advance(10 s) fires the first with mono_ at 3
        // s, stops before 12 s, then sets mono_ to 10 s.
        if (timers_.empty() || timers_.begin()->first.first > target) break;
        auto it = timers_.begin();
        auto [due, id] = it->first;
        auto fn = std::move(it->second);
        timers_.erase(it);
        timerDue_.erase(id);
        if (due > mono_) mono_ = due;
        fn();
    }
    if (target > mono_) mono_ = target;
}

bool ManualLoop::runUntil(const std::function<bool()>& pred, Duration cap) {
    MonoTime limit = mono_ + cap;
    runUntilIdle();
    while (!pred()) {
        if (timers_.empty()) return pred();
        MonoTime next = timers_.begin()->first.first;
        if (next > limit) return false;
        advance(next - mono_);
    }
    return true;
}

}  // namespace velbrin::async
