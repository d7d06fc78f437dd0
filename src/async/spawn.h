#pragma once

#include <memory>

#include "async/task.h"

namespace velbrin::async {

// A weak reference to a spawned task tree. Dropping it leaves the task running.
class TaskHandle {
public:
    TaskHandle() = default;
    explicit TaskHandle(std::weak_ptr<RootState> root) : root_(std::move(root)) {}

    // Ends the task at its current or next suspension point. Safe to call
    // from inside the task itself, twice, or after it finished.
    void cancel();
    [[nodiscard]] bool done() const;  // finished, cancelled, or never spawned

private:
    std::weak_ptr<RootState> root_;
};

// A TaskHandle that cancels its task when it is destroyed or replaced.
class ScopedTask {
public:
    ScopedTask() = default;
    ScopedTask(TaskHandle h) : h_(std::move(h)) {}  // NOLINT(google-explicit-constructor)
    ScopedTask(ScopedTask&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    ScopedTask& operator=(ScopedTask&& o) noexcept {
        if (this != &o) {
            h_.cancel();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ScopedTask(const ScopedTask&) = delete;
    ScopedTask& operator=(const ScopedTask&) = delete;
    ~ScopedTask() { h_.cancel(); }

    void cancel() { h_.cancel(); }
    [[nodiscard]] bool done() const { return h_.done(); }

private:
    TaskHandle h_;
};

// Starts the task on the current executor's next turn.
TaskHandle spawn(Task<void> task);

template <class T>
Task<void> discardResult(Task<T> task) {
    (void)co_await std::move(task);
}

template <class T>
TaskHandle spawn(Task<T> task) {
    return spawn(discardResult(std::move(task)));
}

}  // namespace velbrin::async
