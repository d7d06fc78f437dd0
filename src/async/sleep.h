#pragma once

#include <coroutine>

#include "async/executor.h"
#include "async/task.h"

namespace velbrin::async {

// `co_await sleep(seconds)`: resumes after that much monotonic time. Even a
// zero sleep yields to the loop once. A cancelled tree never resumes from it.
class SleepAwaiter {
public:
    explicit SleepAwaiter(Duration d) : d_(d.count() < 0 ? Duration(0) : d) {}
    SleepAwaiter(const SleepAwaiter&) = delete;
    SleepAwaiter& operator=(const SleepAwaiter&) = delete;
    ~SleepAwaiter() {
        if (scheduled_) current().cancelTimer(id_);
    }

    bool await_ready() const noexcept { return false; }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> h) {
        Resumer resumer(h);
        if (resumer.cancelled()) return true;  // parked; the tree is being ended
        id_ = current().schedule(d_, [this, resumer] {
            scheduled_ = false;
            resumer.resume();
        });
        scheduled_ = true;
        return true;
    }
    void await_resume() const noexcept {}

private:
    Duration d_;
    TimerId id_ = 0;
    bool scheduled_ = false;
};

inline SleepAwaiter sleep(double seconds) {
    return SleepAwaiter(async::seconds(seconds));
}
inline SleepAwaiter sleepFor(Duration d) {
    return SleepAwaiter(d);
}

}  // namespace velbrin::async
