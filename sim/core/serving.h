#pragma once

#include <functional>

#include "sim/core/server_host.h"

namespace velbrin::sim {

// The common end of both simulators' main(): prints "listening on
// http://127.0.0.1:PORT" as the first line of standard output (scripts read the
// port from it), then serves until SIGINT or SIGTERM. `beforeStop` wakes any
// answer that is deliberately waiting. With `exitWithParent` the simulator
// also ends when the process that started it goes away, so a killed demo
// script leaves no server behind. Returns the process exit status.
int serveUntilSignalled(ServerHost& host, const std::function<void()>& beforeStop, bool exitWithParent);

}  // namespace velbrin::sim
