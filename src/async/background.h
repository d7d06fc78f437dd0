#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "async/executor.h"
#include "async/task.h"

namespace velbrin::async {

namespace detail {

template <class R>
struct BackgroundState {
    std::optional<R> result;
    std::exception_ptr error;
    bool awaiterAlive = true;  // touched only on the main thread
};

struct Unit {};

}  // namespace detail

// `co_await background(fn)`: runs fn on a worker thread and resumes on the main
// thread with its result. fn must own everything it touches (capture by value):
// when the awaiting task is cancelled, fn still runs to its end, and its
// result is dropped.
template <class Fn>
class BackgroundAwaiter {
    using Raw = std::invoke_result_t<Fn&>;
    using R = std::conditional_t<std::is_void_v<Raw>, detail::Unit, Raw>;

public:
    explicit BackgroundAwaiter(Fn fn) : fn_(std::move(fn)) {}
    BackgroundAwaiter(const BackgroundAwaiter&) = delete;
    BackgroundAwaiter& operator=(const BackgroundAwaiter&) = delete;
    ~BackgroundAwaiter() {
        if (state_) state_->awaiterAlive = false;
    }

    bool await_ready() const noexcept { return false; }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> h) {
        Resumer resumer(h);
        if (resumer.cancelled()) return true;
        auto state = std::make_shared<detail::BackgroundState<R>>();
        state_ = state;
        current().runInBackground(
            [state, fn = std::move(fn_)]() mutable {
                try {
                    if constexpr (std::is_void_v<Raw>) {
                        fn();
                        state->result.emplace();
                    } else {
                        state->result.emplace(fn());
                    }
                } catch (...) {
                    state->error = std::current_exception();
                }
            },
            [state, resumer] {
                if (state->awaiterAlive) resumer.resume();
            });
        return true;
    }
    auto await_resume() {
        if (state_->error) std::rethrow_exception(state_->error);
        if constexpr (std::is_void_v<Raw>) {
            return;
        } else {
            return std::move(*state_->result);
        }
    }

private:
    Fn fn_;
    std::shared_ptr<detail::BackgroundState<R>> state_;
};

template <class Fn>
BackgroundAwaiter<std::decay_t<Fn>> background(Fn&& fn) {
    return BackgroundAwaiter<std::decay_t<Fn>>(std::forward<Fn>(fn));
}

}  // namespace velbrin::async
