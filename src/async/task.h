#pragma once

// Lazy coroutine tasks with tree-wide cooperative cancellation.
//
// A Task<T> does nothing until it is awaited or spawned. Every frame of one
// spawned tree shares a RootState. Cancelling the root marks it; the tree then
// ends at its current (or next) suspension point: the whole chain of frames is
// destroyed from the root down, so no code after the pending co_await runs and
// every awaiter's destructor releases what it held (timers, requests in flight).
//
// Rules for writers of tasks: never write a capturing lambda as a coroutine
// (captures die at the first suspension); pass values as parameters instead.

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace velbrin::async {

struct RootState {
    std::coroutine_handle<> frame;
    bool finished = false;
    bool cancelled = false;
    bool destroyed = false;
    int running = 0;

    void destroyFrame() {
        if (destroyed) return;
        destroyed = true;
        auto f = std::exchange(frame, {});
        if (f) f.destroy();
    }
};

namespace detail {

// Resumes h unless its tree was cancelled meanwhile; ends the tree afterwards
// when it finished or was cancelled while running.
inline void resume(const std::shared_ptr<RootState>& root, std::coroutine_handle<> h) {
    if (!root) {
        h.resume();
        return;
    }
    if (root->cancelled || root->destroyed) return;
    auto keep = root;
    ++keep->running;
    h.resume();
    --keep->running;
    if (keep->running == 0 && (keep->finished || keep->cancelled)) keep->destroyFrame();
}

void reportUnhandled(std::exception_ptr error) noexcept;

struct PromiseBase {
    std::shared_ptr<RootState> root;
    std::coroutine_handle<> continuation;
    std::exception_ptr error;

    std::suspend_always initial_suspend() noexcept { return {}; }

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
            auto& p = h.promise();
            if (p.continuation) return p.continuation;
            if (p.root) {
                p.root->finished = true;
                if (p.error) reportUnhandled(p.error);
            }
            return std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { error = std::current_exception(); }
};

// Whether the tree that h belongs to has been cancelled.
template <class P>
bool isCancelled(std::coroutine_handle<P> h) {
    const auto& root = h.promise().root;
    return root && root->cancelled;
}

}  // namespace detail

template <class T = void>
class [[nodiscard]] Task {
public:
    struct promise_type : detail::PromiseBase {
        std::optional<T> value;
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        template <class U>
        void return_value(U&& v) {
            value.emplace(std::forward<U>(v));
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() {
        if (h_) h_.destroy();
    }

    struct Awaiter {
        Handle h;
        bool await_ready() const noexcept { return false; }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
            h.promise().continuation = parent;
            h.promise().root = parent.promise().root;
            return h;
        }
        T await_resume() {
            if (h.promise().error) std::rethrow_exception(h.promise().error);
            return std::move(*h.promise().value);
        }
    };
    Awaiter operator co_await() && noexcept { return Awaiter{h_}; }

    Handle release() noexcept { return std::exchange(h_, {}); }

private:
    explicit Task(Handle h) : h_(h) {}
    Handle h_;
};

template <>
class [[nodiscard]] Task<void> {
public:
    struct promise_type : detail::PromiseBase {
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        void return_void() noexcept {}
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() {
        if (h_) h_.destroy();
    }

    struct Awaiter {
        Handle h;
        bool await_ready() const noexcept { return false; }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
            h.promise().continuation = parent;
            h.promise().root = parent.promise().root;
            return h;
        }
        void await_resume() {
            if (h.promise().error) std::rethrow_exception(h.promise().error);
        }
    };
    Awaiter operator co_await() && noexcept { return Awaiter{h_}; }

    Handle release() noexcept { return std::exchange(h_, {}); }

private:
    explicit Task(Handle h) : h_(h) {}
    Handle h_;
};

// `co_await async::cancelled()` tells a task whether its tree was cancelled
// (useful only in code that runs between suspension points).
struct CancelledAwaiter {
    bool value = false;
    bool await_ready() const noexcept { return false; }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> h) noexcept {
        value = detail::isCancelled(h);
        return false;
    }
    bool await_resume() const noexcept { return value; }
};
inline CancelledAwaiter cancelled() {
    return {};
}

}  // namespace velbrin::async
