#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace velbrin::async {

// Base of the state objects views read. A field written through `set` with an
// equal value notifies nobody; any other write bumps `revision` and calls every
// subscriber. Subscribers (hosts) only mark themselves dirty and rebuild once
// per loop turn; they must not write state from the callback.
class Observable {
public:
    using Callback = std::function<void()>;

    // Ends the subscription when destroyed; safe to outlive the observable.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(std::weak_ptr<std::vector<std::pair<std::uint64_t, Callback>>> list, std::uint64_t id)
            : list_(std::move(list)), id_(id) {}
        Subscription(Subscription&& o) noexcept : list_(std::move(o.list_)), id_(std::exchange(o.id_, 0)) {}
        Subscription& operator=(Subscription&& o) noexcept {
            if (this != &o) {
                reset();
                list_ = std::move(o.list_);
                id_ = std::exchange(o.id_, 0);
            }
            return *this;
        }
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription() { reset(); }

        void reset() {
            if (auto list = list_.lock()) {
                std::erase_if(*list, [this](const auto& entry) { return entry.first == id_; });
            }
            list_.reset();
            id_ = 0;
        }

    private:
        std::weak_ptr<std::vector<std::pair<std::uint64_t, Callback>>> list_;
        std::uint64_t id_ = 0;
    };

    Observable() = default;
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;
    virtual ~Observable() = default;

    [[nodiscard]] Subscription subscribe(Callback cb) {
        auto id = ++nextId_;
        subscribers_->emplace_back(id, std::move(cb));
        return Subscription(subscribers_, id);
    }

    // Counts changes; a host compares it to skip work when nothing changed.
    [[nodiscard]] std::uint64_t revision() const { return revision_; }

protected:
    // Writes `value` into `field` unless equal; returns whether it changed.
    template <class T, class U>
    bool set(T& field, U&& value) {
        if (field == value) return false;
        field = std::forward<U>(value);
        changed();
        return true;
    }

    void changed() {
        ++revision_;
        // Copy: a callback may subscribe or unsubscribe.
        auto callbacks = *subscribers_;
        for (auto& [id, cb] : callbacks) cb();
    }

private:
    std::shared_ptr<std::vector<std::pair<std::uint64_t, Callback>>> subscribers_ =
        std::make_shared<std::vector<std::pair<std::uint64_t, Callback>>>();
    std::uint64_t nextId_ = 0;
    std::uint64_t revision_ = 0;
};

}  // namespace velbrin::async
