#pragma once

#include <cstddef>
#include <deque>

#include <nlohmann/json.hpp>

namespace velbrin::sim {

// The last requests a simulator answered, for tests and for a developer who
// wants to see what the program sent. Bounded so a long demo does not grow.
class RequestLog {
public:
    explicit RequestLog(std::size_t capacity = 500) : capacity_(capacity) {}
    void add(nlohmann::json entry);
    void clear() { entries_.clear(); }
    [[nodiscard]] nlohmann::json dump() const;

private:
    std::size_t capacity_;
    std::deque<nlohmann::json> entries_;
};

}  // namespace velbrin::sim
