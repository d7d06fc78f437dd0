#pragma once

#include <utility>

namespace velbrin::owner {

// Runs a function when the scope ends, also when a cancelled task's frame is
// destroyed at its suspension point, so a busy flag never stays set.
template <class Fn>
class [[nodiscard]] OnExit {
public:
    explicit OnExit(Fn fn) : fn_(std::move(fn)) {}
    OnExit(const OnExit&) = delete;
    OnExit& operator=(const OnExit&) = delete;
    ~OnExit() { fn_(); }

private:
    Fn fn_;
};

}  // namespace velbrin::owner
