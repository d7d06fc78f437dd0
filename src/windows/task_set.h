#pragma once

#include <vector>

#include "async/spawn.h"

namespace velbrin::windows {

// The commands a flow has started and not seen end. Destroying the set (with
// its flow) cancels them, so no task outlives the object it writes to.
class TaskSet {
public:
    void start(async::Task<void> task) {
        std::erase_if(tasks_, [](const async::ScopedTask& t) { return t.done(); });
        tasks_.emplace_back(async::spawn(std::move(task)));
    }

private:
    std::vector<async::ScopedTask> tasks_;
};

}  // namespace velbrin::windows
