#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace velbrin::async {

// Base of the state objects views read. A field written through `set` with an
// equal value notifies nobody; any other write bumps `revision` and calls every
// subscriber, telling it which field changed. Subscribers (hosts) only mark
// themselves dirty and rebuild once per loop turn; they must not write state
// from the callback.
//
// An object whose every public getter returns its field through `read` (and
// says so with `trackReads()`) lets a host learn which fields a view build
// read: the host then rebuilds only when one of those changes.
class Observable {
public:
    using Callback = std::function<void()>;
    // Told the address of the field that changed, or null for a change of the whole object.
    using FieldCallback = std::function<void(const void* field)>;
    using Subscribers = std::vector<std::pair<std::uint64_t, FieldCallback>>;

    // The fields a view build read, by object. A host keeps one per build.
    class ReadLog {
    public:
        void note(const Observable* object, const void* field) {
            for (const auto& r : reads_) {
                if (r.first == object && r.second == field) return;
            }
            reads_.emplace_back(object, field);
        }
        [[nodiscard]] bool read(const Observable* object, const void* field) const {
            for (const auto& r : reads_) {
                if (r.first == object && (field == nullptr || r.second == field)) return true;
            }
            return false;
        }
        void clear() { reads_.clear(); }
        [[nodiscard]] std::size_t size() const { return reads_.size(); }

    private:
        std::vector<std::pair<const Observable*, const void*>> reads_;
    };

    // While one lives, the reads of tracked getters on this thread go to `log`.
    class Recording {
    public:
        explicit Recording(ReadLog& log) : previous_(std::exchange(current_, &log)) {}
        Recording(const Recording&) = delete;
        Recording& operator=(const Recording&) = delete;
        ~Recording() { current_ = previous_; }

    private:
        ReadLog* previous_;
    };

    // Ends the subscription when destroyed; safe to outlive the observable.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(std::weak_ptr<Subscribers> list, std::uint64_t id) : list_(std::move(list)), id_(id) {}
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
        std::weak_ptr<Subscribers> list_;
        std::uint64_t id_ = 0;
    };

    Observable() = default;
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;
    virtual ~Observable() = default;

    [[nodiscard]] Subscription subscribe(Callback cb) {
        return subscribeFields([cb = std::move(cb)](const void*) { cb(); });
    }
    [[nodiscard]] Subscription subscribeFields(FieldCallback cb) {
        auto id = ++nextId_;
        subscribers_->emplace_back(id, std::move(cb));
        return Subscription(subscribers_, id);
    }

    // Whether every public getter reports its reads (see `read`).
    [[nodiscard]] bool tracksReads() const { return tracksReads_; }

    // Counts changes; a host compares it to skip work when nothing changed.
    [[nodiscard]] std::uint64_t revision() const { return revision_; }

protected:
    // Writes `value` into `field` unless equal; returns whether it changed.
    template <class T, class U>
    bool set(T& field, U&& value) {
        if (field == value) return false;
        field = std::forward<U>(value);
        changed(&field);
        return true;
    }

    // A getter's way to return a field: the read is noted for the host building.
    template <class T>
    const T& read(const T& field) const {
        if (current_) current_->note(this, &field);
        return field;
    }
    // Called by a constructor once every public getter reads through `read`.
    void trackReads() { tracksReads_ = true; }

    void changed(const void* field = nullptr) {
        ++revision_;
        // Copy: a callback may subscribe or unsubscribe.
        auto callbacks = *subscribers_;
        for (auto& [id, cb] : callbacks) cb(field);
    }

private:
    static inline thread_local ReadLog* current_ = nullptr;

    std::shared_ptr<Subscribers> subscribers_ = std::make_shared<Subscribers>();
    std::uint64_t nextId_ = 0;
    std::uint64_t revision_ = 0;
    bool tracksReads_ = false;
};

}  // namespace velbrin::async
