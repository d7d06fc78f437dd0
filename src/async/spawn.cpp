#include "async/spawn.h"

#include <cstdio>
#include <exception>

#include "async/executor.h"

namespace velbrin::async {

namespace detail {

void reportUnhandled(std::exception_ptr error) noexcept {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velbrin: a background task ended with an error: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "velbrin: a background task ended with an unknown error\n");
    }
}

}  // namespace detail

void TaskHandle::cancel() {
    auto root = root_.lock();
    if (!root || root->destroyed || root->finished || root->cancelled) return;
    root->cancelled = true;
    // A running tree is ended by detail::resume once it has suspended.
    if (root->running == 0) root->destroyFrame();
}

bool TaskHandle::done() const {
    auto root = root_.lock();
    return !root || root->destroyed || root->finished || root->cancelled;
}

TaskHandle spawn(Task<void> task) {
    auto root = std::make_shared<RootState>();
    auto h = task.release();
    h.promise().root = root;
    root->frame = h;
    // The frame holds the root (through its promise) until the frame is destroyed.
    current().post([root] { detail::resume(root, root->frame); });
    return TaskHandle(root);
}

}  // namespace velbrin::async
