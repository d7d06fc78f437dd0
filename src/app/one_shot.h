#pragma once

#include <functional>

#include "async/task.h"

namespace velbrin::app {

// Runs a one-shot command's work and then always calls `finish` with the
// process's exit status: 0 when the work completed, 1 when it failed, after a
// line on standard error saying what failed. A process that runs one report
// and exits therefore never waits forever for an error nobody handles.
async::Task<void> runOneShot(async::Task<void> work, std::function<void(int)> finish);

}  // namespace velbrin::app
