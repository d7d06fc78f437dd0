#pragma once

#include <map>
#include <memory>

#include "async/executor.h"

class QObject;
class QTimer;

namespace velbrin::sys {

// The production executor: the Qt event loop of the main thread, wall and
// monotonic clocks from the system, worker threads of a pool of its own that
// run at utility priority (nice 10), as do the tools they start.
class QtExecutor : public async::Executor {
public:
    QtExecutor();
    ~QtExecutor() override;

    void post(std::function<void()> fn) override;
    async::TimerId schedule(async::Duration after, std::function<void()> fn) override;
    void cancelTimer(async::TimerId id) override;
    void runInBackground(std::function<void()> work, std::function<void()> done) override;
    [[nodiscard]] async::WallTime wallNow() const override;
    [[nodiscard]] async::MonoTime monoNow() const override;

private:
    std::unique_ptr<QObject> context_;
    std::map<async::TimerId, QTimer*> timers_;
    async::TimerId nextId_ = 1;
};

// Processes Qt events of this thread for up to `max` real time; the pump a
// ManualLoop uses to let network replies arrive.
void pumpQtEvents(async::Duration max);

}  // namespace velbrin::sys
