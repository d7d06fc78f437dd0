/*
 * Keeps the newest entries up to the capacity, dropping the oldest first, and dumps them oldest to
 * newest as a JSON array.
 */
#include "sim/core/request_log.h"

namespace velbrin::sim {

void RequestLog::add(nlohmann::json entry) {
    entries_.push_back(std::move(entry));
    while (entries_.size() > capacity_) entries_.pop_front();
}

nlohmann::json RequestLog::dump() const {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& e : entries_) out.push_back(e);
    return out;
}

}  // namespace velbrin::sim
