#pragma once

// Lazy coroutine tasks with tree-wide cooperative cancellation.
//
// A Task<T> does nothing until it is awaited or spawned. Every frame of one
// spawned tree shares a RootState.
//
// The cancellation model, the only one the code uses: cancelling the root
// marks it; the tree then ends at its current (or next) suspension point. The
// whole chain of frames is destroyed from the root down, so no code after the
// pending co_await runs, and every awaiter's destructor releases what it held
// (timers, requests in flight). A task therefore never checks whether it was
// cancelled: code after an await runs only for a tree that was not.
//
// Awaiters (sleep, background, HTTP, notifications) all resume their task the
// same way, through a Resumer (below); nothing outside async/ needs more.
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

}  // namespace detail

// The one protocol by which an awaiter resumes the task that awaits it: made
// from the handle in await_suspend, kept while the wait lasts, and called on
// the main thread when it ends. A tree cancelled meanwhile is not resumed (its
// frames are being destroyed), so an awaiter need not check.
//
//   template <class P> bool await_suspend(std::coroutine_handle<P> h) {
//       Resumer resumer(h);
//       if (resumer.cancelled()) return true;  // start nothing; the tree is ending
//       start([resumer] { resumer.resume(); });
//       return true;
//   }
class Resumer {
public:
    Resumer() = default;
    template <class P>
    explicit Resumer(std::coroutine_handle<P> h) : root_(h.promise().root), h_(h) {}

    // Whether the awaiting tree was cancelled: an awaiter then starts nothing.
    [[nodiscard]] bool cancelled() const { return root_ && (root_->cancelled || root_->destroyed); }
    // Resumes the awaiting task now, unless its tree was cancelled.
    void resume() const { detail::resume(root_, h_); }

private:
    std::shared_ptr<RootState> root_;
    std::coroutine_handle<> h_;
};

namespace detail {

// What Task<T> and Task<void> share: ownership of the frame, and awaiting it
// as a child of the awaiting task's tree.
template <class Promise>
class TaskBase {
public:
    using Handle = std::coroutine_handle<Promise>;

    TaskBase(TaskBase&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    TaskBase& operator=(TaskBase&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    TaskBase(const TaskBase&) = delete;
    TaskBase& operator=(const TaskBase&) = delete;
    ~TaskBase() {
        if (h_) h_.destroy();
    }

    Handle release() noexcept { return std::exchange(h_, {}); }

protected:
    explicit TaskBase(Handle h) : h_(h) {}

    struct AwaiterBase {
        Handle h;
        bool await_ready() const noexcept { return false; }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
            h.promise().continuation = parent;
            h.promise().root = parent.promise().root;
            return h;
        }
        void rethrow() const {
            if (h.promise().error) std::rethrow_exception(h.promise().error);
        }
    };
    Handle h_;
};

template <class T>
struct ValuePromise : PromiseBase {
    std::optional<T> value;
    template <class U>
    void return_value(U&& v) {
        value.emplace(std::forward<U>(v));
    }
};

struct VoidPromise : PromiseBase {
    void return_void() noexcept {}
};

}  // namespace detail

template <class T>
class Task;

namespace detail {
template <class T>
struct TaskPromise : ValuePromise<T> {
    Task<T> get_return_object();
};
template <>
struct TaskPromise<void> : VoidPromise {
    Task<void> get_return_object();
};
}  // namespace detail

template <class T = void>
class [[nodiscard]] Task : public detail::TaskBase<detail::TaskPromise<T>> {
    using Base = detail::TaskBase<detail::TaskPromise<T>>;

public:
    using promise_type = detail::TaskPromise<T>;
    using Handle = typename Base::Handle;

    struct Awaiter : Base::AwaiterBase {
        T await_resume() {
            this->rethrow();
            if constexpr (!std::is_void_v<T>) return std::move(*this->h.promise().value);
        }
    };
    Awaiter operator co_await() && noexcept { return Awaiter{{this->h_}}; }

private:
    friend promise_type;
    explicit Task(Handle h) : Base(h) {}
};

template <class T>
Task<T> detail::TaskPromise<T>::get_return_object() {
    return Task<T>(std::coroutine_handle<TaskPromise>::from_promise(*this));
}
inline Task<void> detail::TaskPromise<void>::get_return_object() {
    return Task<void>(std::coroutine_handle<TaskPromise>::from_promise(*this));
}

}  // namespace velbrin::async
